/*
 * Gives each failure class its text and shapes a message for display. A constructor hands the
 * finished text to Exception, which keeps it, so what() and Message() return it with no full stop
 * added. MessageForDisplay is a separate step that works on a copy of any text and leaves the
 * failure itself unchanged.
 */
#include "failures.h"

namespace vantile {

std::string MessageForDisplay(std::string_view message) {
    std::string text(message);
    // The code of "." is 46: "Out of memory" ends in "y" (121) and gains a stop, while a text
    // ending in ")" (41) or "." stays as it is. The cast keeps bytes from 128 up, as in UTF-8
    // letters, above 46 where char is signed. The empty test must come first, as back() needs a
    // character.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

EInvalidGraphicOperation::EInvalidGraphicOperation() : Exception("Scan line index out of range") {}

// The name is copied into the message, so the view need only last through this call.
EFOpenError::EFOpenError(std::string_view file_name)
    : Exception("Cannot open file " + std::string(file_name)) {}

EOutOfMemory::EOutOfMemory() : Exception("Out of memory") {}

EOutOfResources::EOutOfResources() : Exception("Out of system resources") {}

EWriteError::EWriteError(std::string_view reason) : Exception("cannot write output: " + std::string(reason)) {}

// Each failure carries exactly the text below, odd spelling included: it is the
// message shown, with only the display's full stop added. Two-line texts break
// with CR LF.
EPNGInvalidFileHeader::EPNGInvalidFileHeader()
    : Exception("The file being readed is not a valid \"Portable Network Graphics\" image because "
                "it contains an invalid header. This file may be corruped, try obtaining it again.") {}

EPngUnexpectedEnd::EPngUnexpectedEnd()
    : Exception("This \"Portable Network Graphics\" image is invalid because the decoder found an "
                "unexpected end of the file.") {}

EPNGIHDRNotFirst::EPNGIHDRNotFirst()
    : Exception("This \"Portable Network Graphics\" image is not supported or it might be "
                "invalid.\r\n(IHDR chunk is not the first)") {}

// ChunkReader raises this for a checksum that differs, and also when the file ends inside a
// chunk's data or its four CRC bytes.
EPngInvalidCRC::EPngInvalidCRC()
    : Exception("This \"Portable Network Graphics\" image is not valid because it contains "
                "invalid pieces of data (crc error)") {}

EPngInvalidIHDR::EPngInvalidIHDR()
    : Exception("The \"Portable Network Graphics\" image could not be loaded because one of its "
                "main piece of data (ihdr) might be corrupted") {}

EPNGSizeExceeds::EPNGSizeExceeds()
    : Exception("This \"Portable Network Graphics\" image is not supported because either it's "
                "width or height exceeds the maximum size, which is 65535 pixels length.") {}

EPNGUnknownCompression::EPNGUnknownCompression()
    : Exception("This \"Portable Network Graphics\" image is encoded with an unknown compression "
                "scheme which could not be decoded.") {}

EPNGUnknownInterlace::EPNGUnknownInterlace()
    : Exception("This \"Portable Network Graphics\" image uses an unknown interlace scheme which "
                "could not be decoded.") {}

EPNGUnknownCriticalChunk::EPNGUnknownCriticalChunk()
    : Exception("This \"Portable Network Graphics\" image contains an unknown critical part which "
                "could not be decoded.") {}

EPNGInvalidPalette::EPNGInvalidPalette()
    : Exception("The \"Portable Network Graphics\" image contains an invalid palette.") {}

EPNGMissingMultipleIDAT::EPNGMissingMultipleIDAT()
    : Exception("This \"Portable Network Graphics\" image is invalid because it has missing image "
                "parts.") {}

EPNGNoImageData::EPNGNoImageData()
    : Exception("This \"Portable Network Graphics\" image contains no data.") {}

// For "data error (-3)" the second line reads " Description: data error (-3)", and its closing ")"
// means the display adds no stop.
EPNGZLIBError::EPNGZLIBError(std::string_view status_text)
    : Exception("Could not decompress the image because it contains invalid compressed "
                "data.\r\n Description: " +
                std::string(status_text)) {}

}  // namespace vantile
