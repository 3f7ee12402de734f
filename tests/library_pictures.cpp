/*
 * Makes random test pictures and works out, through the pipeline itself, the colours a picture's
 * rows hold once mapped. MappedRows collects the source's colours into a map, applies the remaps
 * to it and only then maps the picture, since the remaps must be in the map that MapPicture is
 * given.
 */
#include "library_pictures.h"

#include <random>

#include "colour/colour_map.h"
#include "pipeline/load_picture.h"
#include "pipeline/stages.h"
#include "tests/support/png_writer.h"
#include "cli_run.h"

using namespace vantile;

namespace clitest {

std::string RandomPicture(const std::string& name, std::uint32_t height, int colours, unsigned seed) {
    // The standard fixes this generator's output, so a seed gives the same picture with any
    // library; the distribution classes would not promise that.
    std::mt19937 random(seed);
    std::vector<std::uint32_t> set;
    for (int i = 0; i < colours; ++i) set.push_back(random() & 0xFFFFFF);
    std::vector<std::uint32_t> pixels;
    // Needs at least one colour, as the set's size is the divisor.
    for (std::uint32_t i = 0; i < 16 * height; ++i) pixels.push_back(set[random() % set.size()]);
    return WriteFile(name, pngtest::MakePng(pngtest::RgbImage(16, height, [&](std::uint32_t x, std::uint32_t y) {
        return pixels[y * 16 + x];
    })));
}

std::vector<std::vector<TColor>> MappedRows(const std::string& file, const std::vector<std::pair<TColor, int>>& remaps) {
    const Picture source = LoadSourcePicture(file);
    ColourMap map;
    CollectColours(source, map);
    for (const auto& [colour, index] : remaps) map.RemapEntry(map.PositionOf(colour), index);
    const Picture mapped = MapPicture(source, map);
    std::vector<std::vector<TColor>> rows;
    for (int y = 0; y < mapped.Height(); ++y) {
        std::vector<TColor> row;
        for (int x = 0; x < kLineColumns; ++x) {
            const PixelTriple p = mapped.ScanLine(y)[x];
            row.push_back(TColor{p.red} << 16 | TColor{p.green} << 8 | p.blue);
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace clitest
