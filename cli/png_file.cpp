#include "png_file.h"

#include <zlib.h>

#include <csetjmp>
#include <cstdlib>
#include <new>
#include <vector>

#include "pipeline/failures.h"
#include "pipeline/png_encoder.h"
#include "preview/spin_image.h"
#include "libpng_calls.h"

namespace vantile::cli {

namespace {

void Append(png_structp png, png_bytep data, png_size_t length) {
    // No exception may cross libpng's C frames: a full memory goes back as its error.
    bool full = false;
    try {
        static_cast<std::string*>(Libpng().get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
    } catch (const std::bad_alloc&) {
        full = true;
    }
    if (full) Libpng().error(png, "out of memory");
}

void NoFlush(png_structp) {}

// libpng's failures end Write through longjmp, silently: the caller throws. Nothing
// in Write's frame needs unwinding when they do.
[[noreturn]] void Failed(png_structp png, png_const_charp) {
    Libpng().longjmp(png, 1);
    std::abort();  // png_longjmp does not return; its pointer's type cannot say so
}
void Warned(png_structp, png_const_charp) {}

// Returns false when libpng failed, which with bytes in memory is running out of it.
bool Write(const PaletteImage& image, const std::vector<png_color>& palette, std::string& out) {
    const LibpngCalls& png_calls = Libpng();
    png_structp png = png_calls.create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Failed, Warned);
    if (png == nullptr) return false;
    png_infop info = png_calls.create_info_struct(png);
    // png_jmpbuf spelled out, as it names libpng's function directly.
    if (info == nullptr || setjmp(*png_calls.set_longjmp_fn(png, std::longjmp, sizeof(std::jmp_buf)))) {
        png_calls.destroy_write_struct(&png, &info);
        return false;
    }
    png_calls.set_write_fn(png, &out, Append, NoFlush);
    png_calls.set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                       PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                       PNG_FILTER_TYPE_DEFAULT);
    png_calls.set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_calls.set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_calls.set_compression_level(png, kPngCompressionLevel);
    png_calls.set_compression_strategy(png, Z_DEFAULT_STRATEGY);
    png_calls.set_compression_window_bits(png, kPngWindowBits);
    png_calls.set_compression_mem_level(png, kPngMemLevel);
    png_calls.set_compression_buffer_size(png, kPngIdatSize);
    png_calls.write_info(png, info);
    for (int y = 0; y < image.height; ++y) png_calls.write_row(png, image.Row(y).data());
    png_calls.write_end(png, nullptr);
    png_calls.destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::string LibpngFile(const PaletteImage& image) {
    std::vector<png_color> palette;
    for (const Rgb& c : ImageColours(image.colours)) palette.push_back({c.red, c.green, c.blue});
    std::string out;
    if (!Write(image, palette, out)) throw EOutOfMemory();
    return out;
}

std::string PictureFile(const Options& options, const Picture& mapped) {
    if (options.format == Format::kSpin)
        return LibpngFile(SpinImage(mapped, options.spin_size, options.spin_hub));
    return LibpngFile(MappedImage(mapped));
}

}  // namespace vantile::cli
