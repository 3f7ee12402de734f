// A system library loaded when first needed (dlopen), and its functions found by name:
// one that most runs do not use is then not loaded and relocated at every start.
#pragma once

#include <string>

namespace vantile {

class SharedLibrary {
public:
    // Loads the library `soname` for the rest of the run (never closed, so what it
    // hands out stays valid). Throws EOutOfResources naming it when it cannot.
    explicit SharedLibrary(const char* soname);

    // Sets `function` to the library's `name`, typed as its header declares it.
    // Throws EOutOfResources when the library lacks it.
    template <typename Function>
    void Find(const char* name, Function& function) const {
        function = reinterpret_cast<Function>(Address(name));
    }

    // Throws EOutOfResources: "cannot load SONAME: reason".
    [[noreturn]] void Fail(const std::string& reason) const;

private:
    void* Address(const char* name) const;

    const char* soname_;
    void* handle_ = nullptr;
};

}  // namespace vantile
