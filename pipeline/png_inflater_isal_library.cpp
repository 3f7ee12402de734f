#include "png_inflater_isal_library.h"

#include <dlfcn.h>

#include <atomic>
#include <string>

#include "failures.h"

namespace vantile {

namespace {

// ABI 2, the releases the package's dependency on libisal2 allows.
constexpr char kIsalSoname[] = "libisal.so.2";

std::atomic<const IsalCalls*> loaded{nullptr};

[[noreturn]] void CannotLoad(const std::string& reason) {
    throw EOutOfResources(std::string("cannot load ") + kIsalSoname + ": " + reason);
}

template <typename Function>
void Find(void* library, const char* name, Function& function) {
    void* address = dlsym(library, name);
    if (address == nullptr) CannotLoad(std::string("no ") + name);
    function = reinterpret_cast<Function>(address);
}

IsalCalls Load() {
    // Never closed: inflaters keep the calls for the rest of the run.
    void* library = dlopen(kIsalSoname, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        CannotLoad(reason != nullptr ? reason : "not found");
    }
    IsalCalls calls{};
    Find(library, "isal_inflate_init", calls.inflate_init);
    Find(library, "isal_inflate_set_dict", calls.inflate_set_dict);
    Find(library, "isal_inflate", calls.inflate);
    Find(library, "isal_adler32", calls.adler32);
    Find(library, "crc32_gzip_refl", calls.crc32);
    return calls;
}

}  // namespace

const IsalCalls& LoadIsal() {
    // A failed load throws out of the initialiser, and the next call tries again.
    static const IsalCalls calls = Load();
    loaded.store(&calls, std::memory_order_release);
    return calls;
}

const IsalCalls* LoadedIsal() { return loaded.load(std::memory_order_acquire); }

}  // namespace vantile
