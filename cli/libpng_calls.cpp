#include "libpng_calls.h"

#include <dlfcn.h>

#include <string>

#include "pipeline/failures.h"

namespace vantile::cli {

namespace {

// The library's soname, as the package's dependency on libpng16-16 provides it.
static_assert(PNG_LIBPNG_VER_SONUM == 16 && PNG_LIBPNG_VER_DLLNUM == 16, "a libpng other than libpng16");
constexpr char kLibpngSoname[] = "libpng16.so.16";

[[noreturn]] void CannotLoad(const std::string& reason) {
    throw EOutOfResources(std::string("cannot load ") + kLibpngSoname + ": " + reason);
}

template <typename Function>
void Find(void* library, const char* name, Function& function) {
    void* address = dlsym(library, name);
    if (address == nullptr) CannotLoad(std::string("no ") + name);
    function = reinterpret_cast<Function>(address);
}

LibpngCalls Load() {
    // Never closed: the calls stay valid for the rest of the run.
    void* library = dlopen(kLibpngSoname, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        CannotLoad(reason != nullptr ? reason : "not found");
    }
    LibpngCalls calls{};
    Find(library, "png_access_version_number", calls.access_version_number);
    Find(library, "png_create_write_struct", calls.create_write_struct);
    Find(library, "png_create_info_struct", calls.create_info_struct);
    Find(library, "png_destroy_write_struct", calls.destroy_write_struct);
    Find(library, "png_set_longjmp_fn", calls.set_longjmp_fn);
    Find(library, "png_longjmp", calls.longjmp);
    Find(library, "png_error", calls.error);
    Find(library, "png_get_io_ptr", calls.get_io_ptr);
    Find(library, "png_set_write_fn", calls.set_write_fn);
    Find(library, "png_set_IHDR", calls.set_IHDR);
    Find(library, "png_set_PLTE", calls.set_PLTE);
    Find(library, "png_set_filter", calls.set_filter);
    Find(library, "png_set_compression_level", calls.set_compression_level);
    Find(library, "png_set_compression_strategy", calls.set_compression_strategy);
    Find(library, "png_set_compression_window_bits", calls.set_compression_window_bits);
    Find(library, "png_set_compression_mem_level", calls.set_compression_mem_level);
    Find(library, "png_set_compression_buffer_size", calls.set_compression_buffer_size);
    Find(library, "png_write_info", calls.write_info);
    Find(library, "png_write_row", calls.write_row);
    Find(library, "png_write_end", calls.write_end);
    // The soname fixes the ABI; this keeps out a library that only borrows the name.
    if (calls.access_version_number() / 100 != PNG_LIBPNG_VER / 100)
        CannotLoad("version " + std::to_string(calls.access_version_number()) + " is not libpng 1.6");
    return calls;
}

}  // namespace

const LibpngCalls& Libpng() {
    // A failed load throws out of the initialiser, and the next call tries again.
    static const LibpngCalls calls = Load();
    return calls;
}

}  // namespace vantile::cli
