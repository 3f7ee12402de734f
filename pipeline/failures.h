// Every failure the pipeline raises, each its own class with its exact message text.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace vantile {

// The one base of every failure; its message is what the user is shown.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }

private:
    std::string message_;
};

// The message as a failure display shows it: a "." is appended when the text is
// not empty and its last character's code is above that of ".".
std::string MessageForDisplay(std::string_view message);

// A row outside the picture was asked for.
class EInvalidGraphicOperation : public Exception {
public:
    EInvalidGraphicOperation();
};

// The named file cannot be opened for reading; the name is kept as given.
class EFOpenError : public Exception {
public:
    explicit EFOpenError(std::string_view file_name);
};

class EOutOfMemory : public Exception {
public:
    EOutOfMemory();
};

class EOutOfResources : public Exception {
public:
    EOutOfResources();
    explicit EOutOfResources(std::string message) : Exception(std::move(message)) {}
};

// Output could not be written: a full disk, a closed or broken standard output.
// The message is "cannot write output: " and the reason.
class EWriteError : public Exception {
public:
    explicit EWriteError(std::string_view reason);
};

// The decoder's failures, one per fault of a PNG file.
#define VANTILE_PNG_FAILURE(Name) \
    class Name : public Exception { \
    public: \
        Name(); \
    }

VANTILE_PNG_FAILURE(EPNGInvalidFileHeader);
VANTILE_PNG_FAILURE(EPngUnexpectedEnd);
VANTILE_PNG_FAILURE(EPNGIHDRNotFirst);
VANTILE_PNG_FAILURE(EPngInvalidCRC);
VANTILE_PNG_FAILURE(EPngInvalidIHDR);
VANTILE_PNG_FAILURE(EPNGSizeExceeds);
VANTILE_PNG_FAILURE(EPNGUnknownCompression);
VANTILE_PNG_FAILURE(EPNGUnknownInterlace);
VANTILE_PNG_FAILURE(EPNGUnknownCriticalChunk);
VANTILE_PNG_FAILURE(EPNGInvalidPalette);
VANTILE_PNG_FAILURE(EPNGMissingMultipleIDAT);
VANTILE_PNG_FAILURE(EPNGNoImageData);

#undef VANTILE_PNG_FAILURE

// Inflating failed; `status_text` is zlib's status as in "data error (-3)".
class EPNGZLIBError : public Exception {
public:
    explicit EPNGZLIBError(std::string_view status_text);
};

}  // namespace vantile
