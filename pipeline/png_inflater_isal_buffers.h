// The buffers that the ISA-L inflater and its zlib side share: one block's input, the
// output window with its history, and ISA-L's view of the block's bits.
// Every position is an offset into one of them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

namespace vantile {
namespace isal_inflater {

constexpr std::size_t kHistory = 32 * 1024;
constexpr std::size_t kOutputBlock = 64 * 1024;
// Room for two output blocks after the history: the window moves (32 KiB copied, and
// the block's history with it) once every 128 KiB of output instead of every 64 KiB,
// and still lies well inside the L2 cache.
constexpr std::size_t kWindow = kHistory + 2 * kOutputBlock;
// One block's input is kept until the block ends. zlib's encoders write blocks of
// at most 16 Ki symbols, well below this; larger blocks go to zlib.
constexpr std::size_t kKeptInput = 128 * 1024;
// A block begun again goes to ISA-L in pieces of this size, each copied to begin on a byte.
constexpr std::size_t kAlignedPiece = 16 * 1024;

// The room is often "no limit": sums saturate.
inline std::uint64_t Plus(std::uint64_t a, std::uint64_t b) { return a > ~b ? ~std::uint64_t(0) : a + b; }

// Input bytes with the stream position of the first one.
struct Piece {
    std::span<const std::uint8_t> bytes;
    std::uint64_t origin = 0;
    Piece From(std::size_t offset) const { return {bytes.subspan(offset), origin + offset}; }
};

// The current block's input from its first byte; the block's first bit is bit `bit`
// of bytes[0].
struct KeptInput {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
    std::uint64_t origin = 0;  // the stream position of bytes[0]
    int bit = 0;

    void Make() { bytes.reset(new std::uint8_t[kKeptInput]); }  // left uninitialised
    Piece All() const { return {{bytes.get(), size}, origin}; }
    void Append(std::span<const std::uint8_t> more) {
        if (more.empty()) return;
        std::memcpy(bytes.get() + size, more.data(), more.size());
        size += more.size();
    }
    // Keeps only `rest`, which may lie in the kept input itself.
    void Replace(Piece rest) {
        std::memmove(bytes.get(), rest.bytes.data(), rest.bytes.size());
        size = rest.bytes.size();
        origin = rest.origin;
    }
    // Drops the first `count` bytes.
    void DropFront(std::size_t count) {
        std::memmove(bytes.get(), bytes.get() + count, size - count);
        size -= count;
        origin += count;
    }
};

// The output: the 32 KiB before `at` are the history, the next output goes after it.
// The history as it was when the current block began is kept for zlib to take the
// block over with: in the window before `block_at_` until the window moves, then
// copied out.
class OutputWindow {
public:
    void Make() {  // left uninitialised: every byte is written before it is read
        bytes_.reset(new std::uint8_t[kWindow]);
        block_history_.reset(new std::uint8_t[kHistory]);
    }
    void Clear() {
        at_ = block_history_size_ = block_at_ = 0;
        block_history_copied_ = false;
    }
    std::uint8_t* Next() { return bytes_.get() + at_; }
    std::size_t Free() const { return kWindow - at_; }
    void Advance(std::size_t count) { at_ += count; }
    std::span<const std::uint8_t> History() const {
        const std::size_t size = std::min(at_, kHistory);
        return {bytes_.get() + at_ - size, size};
    }
    // The front of the window, where a history of `size` bytes is written: the next
    // output follows it.
    std::uint8_t* Front() { return bytes_.get(); }
    void HistoryWritten(std::size_t size) { at_ = size; }
    // A block begins after `total_out` bytes of output.
    void BeginBlock(std::uint64_t total_out) {
        block_history_size_ = static_cast<std::size_t>(std::min<std::uint64_t>(total_out, kHistory));
        block_at_ = at_;
        block_history_copied_ = false;
    }
    std::span<const std::uint8_t> BlockHistory() const {
        const std::uint8_t* const from =
            block_history_copied_ ? block_history_.get() : bytes_.get() + block_at_ - block_history_size_;
        return {from, block_history_size_};
    }
    // Leaves at least `need` bytes free after `at`, moving the last 32 KiB to the
    // front. Within a block the block's history is copied out first.
    void MakeRoom(std::size_t need, bool within_block) {
        if (at_ + need <= kWindow) return;
        if (within_block && !block_history_copied_) {
            std::memcpy(block_history_.get(), BlockHistory().data(), block_history_size_);
            block_history_copied_ = true;
        }
        const std::size_t keep = std::min(at_, kHistory);
        std::memmove(bytes_.get(), bytes_.get() + at_ - keep, keep);
        at_ = keep;
    }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t at_ = 0;
    std::unique_ptr<std::uint8_t[]> block_history_;
    std::size_t block_history_size_ = 0;
    std::size_t block_at_ = 0;
    bool block_history_copied_ = false;
};

// ISA-L's stream for the block, marked as the last block so that ISA-L stops at the
// block's end. Read in place, it is the kept input itself: ISA-L's bit buffer holds
// the first byte's bits from the block's first one, and ISA-L reads on from byte 1.
// Copied, it is the header's first `prefix_bits` bits, then the kept input, so that
// the stream's bit q past them is the kept input's bit `base_bit` + q; ISA-L has a
// piece of it from its byte `from`, whole bytes only.
struct AlignedStream {
    std::unique_ptr<std::uint8_t[]> bytes;
    bool in_place = false;
    std::size_t from = 0;
    std::size_t size = 0;
    std::uint64_t base_bit = 0;
    std::uint64_t prefix_bits = 0;

    void Make() { bytes.reset(new std::uint8_t[kAlignedPiece]); }  // left uninitialised
    // ISA-L reads the block in place, from bit kept.bit of byte 0; its input begins
    // at the pointer returned, byte 1, the first byte's bits in its bit buffer.
    std::uint8_t* BeginInPlace(KeptInput& kept) {
        in_place = true;
        from = 1;
        size = 0;
        base_bit = static_cast<std::uint64_t>(kept.bit);
        prefix_bits = 0;
        piece_ = kept.bytes.get() + 1;
        return kept.bytes.get() + 1;
    }
    // Begins a copied stream at bit `base` of the kept input, the header's first
    // `prefix` bits before it.
    void Begin(std::uint64_t base, std::uint64_t prefix) {
        in_place = false;
        from = size = 0;
        base_bit = base;
        prefix_bits = prefix;
    }
    // The whole bytes of the stream that `kept` holds.
    std::size_t Bytes(const KeptInput& kept) const {
        return in_place ? kept.size : static_cast<std::size_t>((std::uint64_t(kept.size) * 8 - base_bit) / 8);
    }
    // The next piece of the stream out of `kept`, copied where the stream is: its
    // first byte, and in `count` its size, 0 when `kept` holds no more.
    std::uint8_t* Next(KeptInput& kept, std::size_t& count);
    // The bit of the kept input that ISA-L reads next, from where ISA-L has got to
    // in the piece and the bits it holds.
    std::uint64_t KeptBit(const std::uint8_t* next_in, int held_bits) const {
        const std::size_t given = from + static_cast<std::size_t>(next_in - (in_place ? piece_ : bytes.get()));
        return std::uint64_t(given) * 8 - std::uint64_t(held_bits) + (in_place ? 0 : base_bit);
    }

private:
    // Copies the next piece of a copied stream out of `kept`: its size.
    std::size_t CopyNext(const KeptInput& kept);
    const std::uint8_t* piece_ = nullptr;  // in place: the kept byte `from`
};

}  // namespace isal_inflater
}  // namespace vantile
