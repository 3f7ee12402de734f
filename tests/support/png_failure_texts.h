// The decoder's failure texts spelled out a second time, apart from failures.cpp, so
// that tests compare whole messages; and the outcome of a load as one string.
#pragma once

#include <string>
#include <vector>

#include "pipeline/failures.h"
#include "pipeline/load_picture.h"
#include "png_writer.h"

namespace pngtest {

inline const std::string kInvalidHeader =
    "The file being readed is not a valid \"Portable Network Graphics\" image because it contains an "
    "invalid header. This file may be corruped, try obtaining it again.";
inline const std::string kUnexpectedEnd =
    "This \"Portable Network Graphics\" image is invalid because the decoder found an unexpected end "
    "of the file.";
inline const std::string kIhdrNotFirst =
    "This \"Portable Network Graphics\" image is not supported or it might be invalid.\r\n"
    "(IHDR chunk is not the first)";
inline const std::string kCrc =
    "This \"Portable Network Graphics\" image is not valid because it contains invalid pieces of data "
    "(crc error)";
inline const std::string kIhdr =
    "The \"Portable Network Graphics\" image could not be loaded because one of its main piece of "
    "data (ihdr) might be corrupted";
inline const std::string kSize =
    "This \"Portable Network Graphics\" image is not supported because either it's width or height "
    "exceeds the maximum size, which is 65535 pixels length.";
inline const std::string kCompression =
    "This \"Portable Network Graphics\" image is encoded with an unknown compression scheme which "
    "could not be decoded.";
inline const std::string kInterlace =
    "This \"Portable Network Graphics\" image uses an unknown interlace scheme which could not be "
    "decoded.";
inline const std::string kCritical =
    "This \"Portable Network Graphics\" image contains an unknown critical part which could not be "
    "decoded.";
inline const std::string kInvalidPalette = "The \"Portable Network Graphics\" image contains an invalid palette.";
inline const std::string kMissingParts =
    "This \"Portable Network Graphics\" image is invalid because it has missing image parts.";
inline const std::string kNoData = "This \"Portable Network Graphics\" image contains no data.";
inline const std::string kDecompress =
    "Could not decompress the image because it contains invalid compressed data.\r\n Description: ";

// Every message a load of PNG bytes may end in; of zlib's, the two that bytes can cause.
inline const std::vector<std::string>& LoadFailureTexts() {
    static const std::vector<std::string> texts = {
        kInvalidHeader, kUnexpectedEnd, kIhdrNotFirst, kCrc, kIhdr, kSize, kCompression, kInterlace,
        kCritical, kInvalidPalette, kMissingParts, kNoData, kDecompress + "data error (-3)",
        kDecompress + "need dictionary (2)"};
    return texts;
}

// The whole message of the load's failure, or "loaded".
inline std::string Outcome(const Bytes& file) {
    try {
        vantile::LoadSourcePictureFromMemory(file);
        return "loaded";
    } catch (const vantile::Exception& e) {
        return e.Message();
    }
}

}  // namespace pngtest
