// Files built to hurt a decoder: huge headers on tiny data, chunk lengths near 2^31
// and 2^32 on short files, IDAT runs that never end, zlib streams that end early or
// ask for a dictionary. Each comes with the whole message its load must fail with.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "png_writer.h"

namespace pngtest {

struct HostileFile {
    const char* name;
    std::function<Bytes()> make;
    std::string message;
};

const std::vector<HostileFile>& HostileFiles();

// An RGBA16 picture, 65535 wide unless told, of `height` rows that inflates to
// 512 KiB a row from about 600 bytes: row 0 holds 16 coloured pixels then zeros,
// every later row is "same as above". Its picture is row 0's 16 pixels on every row.
Bytes CompressibleWidePicture(std::uint32_t height, std::uint32_t width = 65535);
// Red, green, blue (high bytes) of column `x` of every row of that picture.
std::uint8_t CompressibleRed(int x);
std::uint8_t CompressibleGreen(int x);
std::uint8_t CompressibleBlue(int x);

}  // namespace pngtest
