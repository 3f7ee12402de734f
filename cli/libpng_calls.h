// The libpng functions the PNG formats call, found in libpng16.so.16 once a PNG is
// written: the other formats, most runs, then start without loading libpng.
#pragma once

#include <png.h>

namespace vantile::cli {

// Each of libpng's functions that png_file.cpp uses, typed as <png.h> declares it.
struct LibpngCalls {
    decltype(&png_access_version_number) access_version_number;
    decltype(&png_create_write_struct) create_write_struct;
    decltype(&png_create_info_struct) create_info_struct;
    decltype(&png_destroy_write_struct) destroy_write_struct;
    decltype(&png_set_longjmp_fn) set_longjmp_fn;
    decltype(&png_longjmp) longjmp;
    decltype(&png_error) error;
    decltype(&png_get_io_ptr) get_io_ptr;
    decltype(&png_set_write_fn) set_write_fn;
    decltype(&png_set_IHDR) set_IHDR;
    decltype(&png_set_PLTE) set_PLTE;
    decltype(&png_set_filter) set_filter;
    decltype(&png_set_compression_level) set_compression_level;
    decltype(&png_set_compression_strategy) set_compression_strategy;
    decltype(&png_set_compression_window_bits) set_compression_window_bits;
    decltype(&png_set_compression_mem_level) set_compression_mem_level;
    decltype(&png_set_compression_buffer_size) set_compression_buffer_size;
    decltype(&png_write_info) write_info;
    decltype(&png_write_row) write_row;
    decltype(&png_write_end) write_end;
};

// libpng's functions, loaded on the first call and kept; every one is there and the
// library is the 1.6 series the header is. Throws EOutOfResources when it is not.
const LibpngCalls& Libpng();

}  // namespace vantile::cli
