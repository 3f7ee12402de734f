#include "libpng_calls.h"

#include <string>

#include "pipeline/shared_library.h"

namespace vantile::cli {

namespace {

static_assert(PNG_LIBPNG_VER_SONUM == 16 && PNG_LIBPNG_VER_DLLNUM == 16, "a libpng other than libpng16");

LibpngCalls Load() {
    // The soname the package's dependency on libpng16-16 provides.
    const SharedLibrary library("libpng16.so.16");
    LibpngCalls calls{};
    library.Find("png_access_version_number", calls.access_version_number);
    library.Find("png_create_write_struct", calls.create_write_struct);
    library.Find("png_create_info_struct", calls.create_info_struct);
    library.Find("png_destroy_write_struct", calls.destroy_write_struct);
    library.Find("png_set_longjmp_fn", calls.set_longjmp_fn);
    library.Find("png_longjmp", calls.longjmp);
    library.Find("png_error", calls.error);
    library.Find("png_get_io_ptr", calls.get_io_ptr);
    library.Find("png_set_write_fn", calls.set_write_fn);
    library.Find("png_set_IHDR", calls.set_IHDR);
    library.Find("png_set_PLTE", calls.set_PLTE);
    library.Find("png_set_filter", calls.set_filter);
    library.Find("png_set_compression_level", calls.set_compression_level);
    library.Find("png_set_compression_strategy", calls.set_compression_strategy);
    library.Find("png_set_compression_window_bits", calls.set_compression_window_bits);
    library.Find("png_set_compression_mem_level", calls.set_compression_mem_level);
    library.Find("png_set_compression_buffer_size", calls.set_compression_buffer_size);
    library.Find("png_write_info", calls.write_info);
    library.Find("png_write_row", calls.write_row);
    library.Find("png_write_end", calls.write_end);
    // The soname fixes the ABI; this keeps out a library that only borrows the name.
    if (calls.access_version_number() / 100 != PNG_LIBPNG_VER / 100)
        library.Fail("version " + std::to_string(calls.access_version_number()) + " is not libpng 1.6");
    return calls;
}

}  // namespace

const LibpngCalls& Libpng() {
    // A failed load throws out of the initialiser, and the next call tries again.
    static const LibpngCalls calls = Load();
    return calls;
}

}  // namespace vantile::cli
