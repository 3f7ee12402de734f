// Differential test over PngSuite: for every valid file the first 16 columns equal
// libpng's decoding (run without gamma; our gamma rule applied to its output), and
// every corrupt x* file fails with the message of its fault.
#include <gtest/gtest.h>

// libpng is the test's oracle only; the decoder itself never uses it.
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>

#include "pipeline/failures.h"
#include "pipeline/load_picture.h"

using namespace vantile;
namespace fs = std::filesystem;

namespace {

const fs::path kSuite = fs::path(VANTILE_TEST_DATA) / "pngsuite";

struct Decoded {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // 8-bit red, green, blue, row after row
    std::optional<std::uint32_t> gamma;  // gAMA before the image data, as 100000 * gamma
};

// libpng, told to hand out 8-bit RGB: palette and low greyscale depths expanded,
// 16-bit samples cut to their high byte, alpha dropped, grey copied into RGB.
bool DecodeWithLibpng(const fs::path& path, Decoded& out) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    const int type = png_get_color_type(png, info);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_fixed_point gamma = 0;
    if (png_get_gAMA_fixed(png, info, &gamma)) out.gamma = static_cast<std::uint32_t>(gamma);
    png_read_update_info(png, info);
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    if (png_get_channels(png, info) != 3 || png_get_rowbytes(png, info) != out.width * 3) longjmp(png_jmpbuf(png), 1);
    out.rgb.resize(std::size_t(out.width) * out.height * 3);
    rows.resize(out.height);
    for (std::uint32_t y = 0; y < out.height; ++y) rows[y] = out.rgb.data() + std::size_t(y) * out.width * 3;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

// The gamma rule, written out independently of the decoder's.
std::array<std::uint8_t, 256> GammaTableFor(std::optional<std::uint32_t> g) {
    std::array<std::uint8_t, 256> table;
    for (int i = 0; i < 256; ++i) {
        table[i] = static_cast<std::uint8_t>(i);
        if (g && *g != 0 && i > 0) table[i] = static_cast<std::uint8_t>(std::nearbyint(255 * std::pow(i / 255.0, 1e5 / (2.2 * *g))));
    }
    return table;
}

std::vector<fs::path> SuiteFiles(bool corrupt) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kSuite)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".png" && (name[0] == 'x') == corrupt) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(PngSuite, ValidFilesMatchLibpng) {
    const auto files = SuiteFiles(false);
    ASSERT_GT(files.size(), 150u);
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        Decoded expected;
        ASSERT_TRUE(DecodeWithLibpng(path, expected));
        Picture picture;
        try {
            picture = LoadSourcePicture(path.string());
        } catch (const vantile::Exception& e) {
            ADD_FAILURE() << e.Message();
            continue;
        }
        ASSERT_EQ(picture.Width(), 16);
        ASSERT_EQ(picture.Height(), int(expected.height));
        const auto gamma = GammaTableFor(expected.gamma);
        int mismatches = 0;
        for (std::uint32_t y = 0; y < expected.height; ++y) {
            for (std::uint32_t x = 0; x < 16; ++x) {
                PixelTriple want{255, 255, 255};
                if (x < expected.width) {
                    const std::uint8_t* p = &expected.rgb[(std::size_t(y) * expected.width + x) * 3];
                    want = {gamma[p[2]], gamma[p[1]], gamma[p[0]]};
                }
                if (picture.ScanLine(int(y))[x] != want && ++mismatches <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y;
            }
        }
    }
}

// Every corrupt x* file fails, each with the fault it meets first.
TEST(PngSuite, CorruptFilesFailWithTheirFault) {
    const std::string header = vantile::EPNGInvalidFileHeader().Message();
    const std::string ihdr = vantile::EPngInvalidIHDR().Message();
    const std::map<std::string, std::string> expected = {
        {"xc1n0g08.png", ihdr},  // colour type 1
        {"xc9n2c08.png", ihdr},  // colour type 9
        {"xcrn0g04.png", header},  // line feeds turned into CR LF
        {"xcsn0g01.png", EPngInvalidCRC().Message()},  // IDAT checksum
        {"xd0n2c08.png", ihdr},  // bit depth 0
        {"xd3n2c08.png", ihdr},  // bit depth 3
        {"xd9n2c08.png", ihdr},  // bit depth 99
        {"xdtn0g01.png", EPNGNoImageData().Message()},
        {"xhdn0g08.png", EPngInvalidCRC().Message()},  // IHDR checksum
        {"xlfn0g04.png", header},  // CR LF turned into line feeds
        {"xs1n0g01.png", header},
        {"xs2n0g01.png", header},
        {"xs4n0g01.png", header},
        {"xs7n0g01.png", header},
    };
    const auto files = SuiteFiles(true);
    ASSERT_EQ(files.size(), expected.size());
    for (const fs::path& path : files) {
        const std::string name = path.filename().string();
        const auto row = expected.find(name);
        ASSERT_NE(row, expected.end()) << name << " has no expected message";
        try {
            LoadSourcePicture(path.string());
            ADD_FAILURE() << name << " loaded";
        } catch (const vantile::Exception& e) {
            EXPECT_EQ(e.Message(), row->second) << name;
        }
    }
}

}  // namespace
