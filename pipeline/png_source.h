// Where a PNG's bytes come from: a file read in blocks, or a range already in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vantile {

// A forward-only stream of bytes. Calls are per block, never per byte.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The next bytes, at most `max` of them; empty only at the end. The view stays
    // valid until the next call.
    virtual std::span<const std::uint8_t> Read(std::size_t max) = 0;
    // Passes over up to `count` bytes without reading them; returns how many it passed.
    virtual std::uint64_t Skip(std::uint64_t count) = 0;
    // The bytes left before the end, when the source knows it (a pipe does not).
    virtual std::optional<std::uint64_t> Remaining() const = 0;
};

// Copies up to `count` bytes into `out`; returns how many there were.
std::size_t ReadExact(ByteSource& source, std::uint8_t* out, std::size_t count);

// Bytes held by the caller, which must outlive the source.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::span<const std::uint8_t> Read(std::size_t max) override;
    std::uint64_t Skip(std::uint64_t count) override;
    std::optional<std::uint64_t> Remaining() const override { return bytes_.size() - position_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// A file opened read-only and read through one block buffer; closed on destruction.
class FileSource final : public ByteSource {
public:
    // How the open treats a named pipe that no program has open for writing yet.
    enum class PipeOpen {
        kRefuseWriterless,  // reads as empty at once: a window must never hang
        kWaitForWriter,     // waits for a writer, as any Unix reader does
    };

    // Opens `file_name`; throws EFOpenError carrying the name exactly as given.
    explicit FileSource(const std::string& file_name, PipeOpen pipe_open = PipeOpen::kRefuseWriterless);
    // Reads the descriptor `fd`, already open (standard input); it is left open.
    explicit FileSource(int fd);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::span<const std::uint8_t> Read(std::size_t max) override;
    std::uint64_t Skip(std::uint64_t count) override;
    std::optional<std::uint64_t> Remaining() const override;

private:
    bool Refill();

    int fd_ = -1;
    bool owns_fd_ = true;
    std::optional<std::uint64_t> size_;  // known for regular files only
    std::uint64_t position_ = 0;         // of the next byte handed out
    // Left uninitialised: a small file touches only the pages it is read into.
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

}  // namespace vantile
