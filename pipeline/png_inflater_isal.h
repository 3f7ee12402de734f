// ISA-L's inflate with zlib's outcomes. ISA-L decodes the deflate blocks; the rest is
// done so that nothing differs from zlib:
// - the 2-byte zlib header and the Adler-32 at the end are read here, with zlib's tests;
// - every block header is first read before ISA-L's, because ISA-L accepts some code
//   sets that zlib refuses (incomplete ones, for one): a header with its own codes,
//   whole in the kept input and plainly sound (every set complete), is read here
//   (png_inflater_isal_codes.h); any other by zlib (Z_TREES stops it there);
// - ISA-L gets one block at a time as a stream of its own, its last-block bit set, so
//   that ISA-L stops at the block's end and the next header's place is known. ISA-L
//   reads the block where it lies in the kept input: the bits of its first byte from
//   the block's first one are put in ISA-L's bit buffer. Only a block begun again
//   (its header's bits, then the bits from where ISA-L got to) is copied to begin on
//   a byte. A stored block that does not begin on a byte goes to zlib, as before;
// - where ISA-L and zlib might part, zlib takes over from the start of the current
//   block, from the block's input kept here and the 32 KiB of output before it: on any
//   ISA-L error (zlib then finds the fault, or finds that it cannot reach it yet), when
//   the room is filled (zlib goes on past it by its own rules) and when a block's input
//   outgrows what is kept. zlib then decodes on to the end of a block, and ISA-L
//   takes the block after it.
// - zlib decodes the first 32 KiB of output, where a distance can reach before the
//   start (ISA-L's test of that is not zlib's); zlib keeps a 32 KiB window whatever
//   the header's window size, so past that point every distance is in reach for both.
// - ISA-L gets whole bytes only, and at the end of each input may hold back symbols
//   whose bits are there; the codes read here, or a copy of zlib's state after the
//   block's header, decode them, and end the block itself when its end lies in those
//   bits (CatchUp).
// The stream's stages are in png_inflater_isal.cpp, ISA-L's blocks in
// png_inflater_isal_block.cpp, zlib's part in png_inflater_isal_zlib.cpp, the codes
// read here in png_inflater_isal_codes.cpp and the buffers all use in
// png_inflater_isal_buffers.h. Only ISA-L's documented
// interface is used: the input and output fields and crc_flag are set, and read_in
// and read_in_length (the bits taken from next_in but not yet used) once at a
// stream's start; block_state and read_in_length are read.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "adler32.h"
#include "png_inflater.h"
#include "png_inflater_isal_buffers.h"
#include "png_inflater_isal_codes.h"
#include "png_inflater_isal_library.h"
#include "png_inflater_isal_zlib.h"
#include "vector_state.h"

namespace vantile {
namespace isal_inflater {

class IsalInflater final : public Inflater {
public:
    InflateStep Inflate(std::span<const std::uint8_t> input, std::uint64_t room, InflateSink& sink) override;
    void Reset() override;

private:
    enum class Stage { kStreamHeader, kBlockHeader, kBlockBody, kZlib, kTrailer, kDone };

    InflateStatus Finish(InflateStatus status) {
        stage_ = Stage::kDone;
        done_ = status;
        return status;
    }
    InflateStatus Step(Piece input);
    // Reads the zlib header from the front of `input`, which it shortens.
    InflateStatus ReadStreamHeader(Piece& input);
    // The buffers and zlib's header reader, made when ISA-L is first needed.
    InflateStatus MakeBuffers();
    // Runs the stages on the kept input until more input or room is needed.
    InflateStatus Run();
    bool ReadBlockHeader(InflateStatus& status);
    bool StartBody(InflateStatus& status);
    // Makes ISA-L new for the block's stream, with the window's history.
    bool StartIsal(std::span<const std::uint8_t> history);
    // Once ISA-L has used its input, copies it the next piece of its stream.
    void Refill();
    // Begins the block again for ISA-L at the bit it has got to, the header before it.
    bool Restart();
    // True once the block has ended, at bit `end_bit` of the kept input.
    bool DecodeBody(InflateStatus& status, std::uint64_t& end_bit);
    // One ISA-L call into the window: ISA-L's result.
    int CallIsal();
    bool CatchUp(InflateStatus& status, std::uint64_t& end_bit);
    // The bit of the kept input that ISA-L reads next.
    std::uint64_t IsalBit() const { return aligned_.KeptBit(isal_->next_in, isal_->read_in_length); }
    void EndBlock(std::uint64_t end_bit);
    InflateStatus TakeOver(Piece rest);
    // zlib decodes `first`, then `second`, until a block ends where ISA-L can go on.
    InflateStatus FeedZlib(Piece first, Piece second);
    // zlib has ended a block at bit `end_bit` of `in`, `after` still to come: ISA-L
    // takes the next one where it can. Whether it did, and its status.
    bool BackToIsal(Piece in, Piece after, std::uint64_t end_bit, InflateStatus& status);
    // The last block has ended: the Adler-32 is in `first`, then `second`.
    InflateStatus EndStream(Piece first, Piece second);
    InflateStatus ReadTrailer(Piece input);
    void Deliver(const std::uint8_t* bytes, std::size_t count) {
        if (count == 0) return;
        if (isal_calls_ != nullptr) {
            adler_ = isal_calls_->adler32(adler_, bytes, count);
            ClearUpperVectorHalves();
        } else {
            // Until ISA-L is loaded: the same sum, at a few times zlib's speed.
            adler_ = Adler32(adler_, {bytes, count});
        }
        sink_->Take({bytes, count});
        total_out_ += count;
        block_out_ += count;
    }

    Stage stage_ = Stage::kStreamHeader;
    InflateStatus done_ = InflateStatus::kOk;
    InflateSink* sink_ = nullptr;
    std::uint64_t room_ = 0;

    // Where this call's input begins in the stream, and where reading stopped short
    // of its end (the stream ended, or the room was filled and zlib had to write).
    std::uint64_t total_in_ = 0;
    std::uint64_t call_start_ = 0;
    std::uint64_t stopped_at_ = 0;
    bool stopped_ = false;

    std::uint8_t header_[6] = {};
    std::size_t header_size_ = 0;

    KeptInput kept_;
    bool last_block_ = false;
    AlignedStream aligned_;
    bool dynamic_ = false;  // the block has its own code tables
    bool thin_ = false;     // ISA-L made them from little input
    std::size_t ahead_ = 0;  // output of this block handed out before ISA-L gave it

    // zlib reads each block header here first, unless it is plainly sound: its codes
    // are then read here, and decode what ISA-L holds back.
    BlockHeaderReader headers_;
    BlockCodes codes_;
    bool own_codes_ = false;
    std::uint64_t HeaderEndBit() const { return own_codes_ ? codes_.EndBit() : headers_.EndBit(); }

    const IsalCalls* isal_calls_ = nullptr;  // loaded with the buffers
    std::unique_ptr<inflate_state> isal_;
    OutputWindow window_;
    std::uint64_t total_out_ = 0;
    std::uint32_t adler_ = 1;
    std::uint64_t block_out_ = 0;  // output of the current block handed out

    ZlibTakeover zlib_;

    std::uint8_t trailer_[4] = {};
    std::size_t trailer_size_ = 0;
};

}  // namespace isal_inflater
}  // namespace vantile
