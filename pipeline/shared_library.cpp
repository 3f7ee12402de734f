/*
 * Wraps dlopen and dlsym so that a failed load or lookup leaves through Fail as an exception.
 */
#include "shared_library.h"

#include <dlfcn.h>

#include "failures.h"

namespace vantile {

SharedLibrary::SharedLibrary(const char* soname) : soname_(soname), handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) {
        // dlerror may return null, and a std::string must not be built from a null pointer.
        const char* reason = dlerror();
        Fail(reason != nullptr ? reason : "not found");
    }
}

void SharedLibrary::Fail(const std::string& reason) const {
    throw EOutOfResources(std::string("cannot load ") + soname_ + ": " + reason);
}

void* SharedLibrary::Address(const char* name) const {
    void* address = dlsym(handle_, name);
    if (address == nullptr) Fail(std::string("no ") + name);
    return address;
}

}  // namespace vantile
