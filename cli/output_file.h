// Where vantile-lines writes: standard output as the text comes, or a named file
// that appears whole or not at all.
#pragma once

#include <string>
#include <string_view>

namespace vantile::cli {

class OutputFile {
public:
    // `path` empty: standard output. Otherwise the text goes to a temporary file
    // beside `path` (same folder, so the rename is atomic) that Commit renames over it.
    explicit OutputFile(std::string path);
    // An uncommitted temporary file is removed; `path` keeps what it held.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Writes all of `text`; throws EWriteError with the system's reason.
    void Write(std::string_view text);
    // Ends the output: a named file is closed and renamed into place; throws EWriteError.
    void Commit();

private:
    [[noreturn]] void Fail(int error) const;
    void OpenTemporary();

    std::string path_;
    std::string temporary_;
    int fd_;
};

// Makes sure descriptors 0, 1 and 2 are open, so that no file the command opens
// takes the place of a closed one; a closed standard output then fails every
// write as "Bad file descriptor".
void ReserveStandardDescriptors();

}  // namespace vantile::cli
