// Where vantile-lines writes: standard output as the bytes come, or a named file
// that appears whole or not at all.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace vantile::cli {

// A sink for the run's bytes, whatever their format.
class OutputFile {
public:
    // `path` empty: standard output. A pipe or a device is opened at once and
    // written straight. A plain file, made or replaced, is written whole to a
    // temporary file in its folder (unnamed where the file system can) that Commit
    // puts in its place; its links are followed and stay. A file in a folder the
    // user may not write is written in place instead, but only at Commit, from a
    // copy of the whole output. Throws EWriteError.
    explicit OutputFile(std::string path);
    // Anything uncommitted is dropped; `path` keeps what it held.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Takes all of `bytes`; throws EWriteError with the system's reason.
    void Write(std::string_view bytes);
    // Ends the output and makes it durable: the file is in its place, synced, or
    // EWriteError is thrown and the file is as it was where the system allows.
    void Commit();

private:
    enum class Way { kStraight, kReplace, kInPlace };

    [[noreturn]] void Fail(int error) const;
    void Open(const std::string& target);
    int OpenReplacement(const struct ::stat* old);
    void OpenInPlace();
    void CommitReplacement();
    void CopyInPlace();

    std::string path_;       // as given, for the messages
    Way way_ = Way::kStraight;
    int fd_;                 // where Write goes: the output, its temporary or its copy
    int folder_fd_ = -1;     // the folder of the file the links lead to
    std::string name_;       // that file's name in it
    bool unnamed_ = false;   // `fd_` is an O_TMPFILE in the folder
    std::string temporary_;  // a named temporary in the folder, while there is one
    int target_fd_ = -1;     // written in place: the file itself
    std::string held_;       // written in place with no file for the copy
    mode_t old_mode_ = 0;    // of the file replaced
};

// Makes sure descriptors 0, 1 and 2 are open, so that no file the command opens
// takes the place of a closed one; a closed standard output then fails every
// write as "Bad file descriptor".
void ReserveStandardDescriptors();

}  // namespace vantile::cli
