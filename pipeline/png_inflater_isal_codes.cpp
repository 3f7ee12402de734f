/*
 * Reads the header of a deflate block that carries its own Huffman codes, and decodes the block's
 * symbols with them from the input held so far. BlockCodes::Read builds the code-length code
 * first, uses it to read the literal/length and distance code lengths, and leaves two finished
 * codes in the object. Decode only reads those codes, so it needs a Read that returned true, and
 * can then be called from different bits of the same block. Neither waits for input: where the
 * bits run out, Read returns false and Decode stops before the cut symbol.
 */
#include "png_inflater_isal_codes.h"

#include <bit>
#include <cstring>

namespace vantile {
namespace isal_inflater {

namespace {

// Deflate's lengths and distances: the base of each symbol and its extra bits.
constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
// Index 8 has base 11 and one extra bit, so it covers lengths 11 and 12; index 28 is length 258
// alone.
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                             33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which the code-length code's lengths come.
constexpr std::uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The kept input's bits from a given one, least significant first.
class Bits {
public:
    Bits(const KeptInput& kept, std::uint64_t at)
        : bytes_(kept.bytes.get()), size_(kept.size), end_(std::uint64_t(kept.size) * 8), at_(at) {}
    bool Has(unsigned count) const { return at_ + count <= end_; }
    void Skip(unsigned count) { at_ += count; }
    std::uint64_t At() const { return at_; }
    // The next `count` bits (at most 16), which must be there.
    unsigned Take(unsigned count) {
        const unsigned value = Peek(count);
        at_ += count;
        return value;
    }
    unsigned Peek(unsigned count) const {
        if (count == 0) return 0;  // at the very end there is no byte to read
        const auto byte = static_cast<std::size_t>(at_ / 8);
        std::uint32_t word;
        if (std::endian::native == std::endian::little && byte + 4 <= size_) {
            // One load where four bytes are there: a header reads some 300 of these.
            std::memcpy(&word, bytes_ + byte, 4);
        } else {
            // Three bytes are enough here: 16 bits that start at bit 7 of this byte end at bit 22.
            word = bytes_[byte];
            if (byte + 1 < size_) word |= std::uint32_t(bytes_[byte + 1]) << 8;
            if (byte + 2 < size_) word |= std::uint32_t(bytes_[byte + 2]) << 16;
        }
        return (word >> (at_ % 8)) & ((1u << count) - 1);
    }

private:
    const std::uint8_t* bytes_;
    std::size_t size_;
    std::uint64_t end_;
    // Counted from bit 0 of the first kept byte. Copying the object saves the position, which is
    // how NextSymbol goes back when a code is cut.
    std::uint64_t at_;
};

}  // namespace

bool BlockCodes::Code::Make(const std::uint8_t* lengths, int symbols) {
    // The counts may be uninitialised or left from an earlier block, so they are cleared before
    // counting.
    for (auto& c : count) c = 0;
    for (int s = 0; s < symbols; ++s) ++count[lengths[s]];
    count[0] = 0;
    // `left` is the number of codes still free at each length: it doubles with each bit and loses
    // the codes used. Lengths 1, 2, 2 give 2 - 1 = 1, then 2 - 2 = 0, a complete set. A single
    // code of length 1 never gets to 0 and is refused.
    int left = 1;
    for (int length = 1; length < 16; ++length) {
        left = (left << 1) - count[length];
        if (left < 0) return false;
    }
    if (left != 0) return false;
    // offset[n] is where the symbols of length n start in `symbol`. Going through the symbols in
    // rising order keeps them sorted within a length, as a canonical code needs.
    std::uint16_t offset[16];
    offset[1] = 0;
    for (int length = 1; length < 15; ++length) offset[length + 1] = static_cast<std::uint16_t>(offset[length] + count[length]);
    for (int s = 0; s < symbols; ++s)
        if (lengths[s] != 0) symbol[offset[lengths[s]]++] = static_cast<std::uint16_t>(s);
    return true;
}

namespace {

// The next symbol of a complete code, its code read bit by bit; -1 where the bits
// run out first (nothing is then taken).
template <typename Code>
int NextSymbol(Bits& bits, const Code& code) {
    const Bits start = bits;
    int value = 0, first = 0, index = 0;
    // `first` is the first code of this length and `index` the place of its symbol. With lengths
    // 1, 2, 2, the bits 1, 1 pass length 1, leaving first = 2 and index = 1; at length 2 value is
    // 3, and 3 - 2 < 2 picks symbol[1 + 1].
    for (int length = 1; length < 16; ++length) {
        if (!bits.Has(1)) break;
        value |= static_cast<int>(bits.Take(1));
        const int count = code.count[length];
        if (value - count < first) return code.symbol[index + (value - first)];
        index += count;
        first = (first + count) << 1;
        value <<= 1;
    }
    bits = start;
    return -1;
}

}  // namespace

namespace {

// The code-length code as a table on its next 7 bits: each code's bits reversed,
// as they come, with every value of the bits after it.
template <typename Code>
void MakeCodeLengthTable(const std::uint8_t* lengths, const Code& code, std::uint8_t (&table)[128]) {
    int next[8] = {};
    for (int length = 1, value = 0; length < 8; ++length)
        next[length] = value = (value + (length > 1 ? code.count[length - 1] : 0)) << 1;
    for (int symbol = 0; symbol < 19; ++symbol) {
        const int length = lengths[symbol];
        if (length == 0) continue;
        const int value = next[length]++;
        int reversed = 0;
        for (int bit = 0; bit < length; ++bit) reversed |= ((value >> bit) & 1) << (length - 1 - bit);
        // With lengths 1, 2, 2, the first two-bit code is binary 10, reversed 01, and fills
        // entries 1, 5, 9 up to 125. An entry holds the symbol (at most 18) in its low 5 bits and
        // the code's length (at most 7) in the upper 3.
        for (int k = reversed; k < 128; k += 1 << length) table[k] = static_cast<std::uint8_t>(symbol | length << 5);
    }
}

// A repeat (symbols 16 to 18) at `i`: false where it is out of place or cut.
bool TakeRepeat(Bits& bits, int symbol, int total, std::uint8_t* lengths, int& i) {
    std::uint8_t repeated = 0;
    int copies = 0;
    if (symbol == 16) {
        if (i == 0 || !bits.Has(2)) return false;
        repeated = lengths[i - 1];
        copies = 3 + static_cast<int>(bits.Take(2));
    } else if (symbol == 17) {
        if (!bits.Has(3)) return false;
        copies = 3 + static_cast<int>(bits.Take(3));
    } else {
        if (!bits.Has(7)) return false;
        copies = 11 + static_cast<int>(bits.Take(7));
    }
    // Checked before writing, so a repeat cannot run past the lengths the header announced. It may
    // cross from the literal/length codes into the distance codes, since both lie in one array.
    if (i + copies > total) return false;
    while (copies-- > 0) lengths[i++] = repeated;
    return true;
}

// The `total` literal/length and distance code lengths, through the code-length code.
template <typename Code>
bool ReadCodeLengths(Bits& bits, const Code& code, const std::uint8_t (&table)[128], int total, std::uint8_t* lengths) {
    for (int i = 0; i < total;) {
        int symbol;
        // Near the input's end fewer than 7 bits may be left though the next code is shorter;
        // NextSymbol can still take it.
        if (bits.Has(7)) {
            const std::uint8_t entry = table[bits.Peek(7)];
            symbol = entry & 31;
            bits.Skip(entry >> 5);
        } else {
            symbol = NextSymbol(bits, code);
            if (symbol < 0) return false;
        }
        if (symbol < 16) {
            lengths[i++] = static_cast<std::uint8_t>(symbol);
        } else if (!TakeRepeat(bits, symbol, total, lengths, i)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool BlockCodes::Read(const KeptInput& kept) {
    Bits bits(kept, static_cast<std::uint64_t>(kept.bit));
    // The fixed part of the header: 1 + 2 + 5 + 5 + 4 bits. A false return from here on may leave
    // last_ or the codes already changed.
    if (!bits.Has(17)) return false;
    last_ = bits.Take(1) != 0;
    if (bits.Take(2) != 2) return false;
    const int literals = static_cast<int>(bits.Take(5)) + 257;
    const int distances = static_cast<int>(bits.Take(5)) + 1;
    const int code_lengths = static_cast<int>(bits.Take(4)) + 4;
    if (literals > 286 || distances > 30 || !bits.Has(3 * unsigned(code_lengths))) return false;
    std::uint8_t lengths[286 + 30] = {};
    for (int i = 0; i < code_lengths; ++i) lengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(bits.Take(3));
    Code code_length_code;
    if (!code_length_code.Make(lengths, 19)) return false;
    // Needs no initial values: a complete code fills all 128 entries.
    std::uint8_t table[128];
    MakeCodeLengthTable(lengths, code_length_code, table);
    for (auto& length : lengths) length = 0;
    if (!ReadCodeLengths(bits, code_length_code, table, literals + distances, lengths)) return false;
    // Without a code for symbol 256 the block could not end.
    if (lengths[256] == 0 || !literals_.Make(lengths, literals) || !distances_.Make(lengths + literals, distances))
        return false;
    int last_distance = 0;
    for (int d = 0; d < distances; ++d)
        if (lengths[literals + d] != 0) last_distance = d;
    // Distance symbol 4 as the last one gives 5 + 2 - 1 = 6; symbol 29 gives 24577 + 8192 - 1 =
    // 32768.
    max_distance_ = kDistanceBase[last_distance] + (std::size_t{1} << kDistanceExtra[last_distance]) - 1;
    end_bit_ = bits.At();
    return true;
}

BlockCodes::Tail BlockCodes::Decode(const KeptInput& kept, std::uint64_t from, std::span<const std::uint8_t> history,
                                    std::span<std::uint8_t> out) const {
    Tail tail;
    Bits bits(kept, from);
    std::size_t n = 0;
    const std::size_t limit = out.size();
    for (;;) {
        const Bits start = bits;
        const int symbol = NextSymbol(bits, literals_);
        if (symbol < 0) break;
        if (symbol < 256) {
            // The room is tested only when a symbol has output to write, so an end-of-block symbol
            // right after the last byte that fits is still seen; `ended` and `filled` are then
            // both true.
            if (n == limit) break;
            out[n++] = static_cast<std::uint8_t>(symbol);
            continue;
        }
        if (symbol == 256) {
            tail.ended = true;
            tail.end_bit = bits.At();
            break;
        }
        // A match is handed out only once all its bits are there.
        const int length_symbol = symbol - 257;
        if (length_symbol >= 29 || !bits.Has(kLengthExtra[length_symbol])) {
            tail.fault = length_symbol >= 29;
            bits = start;
            break;
        }
        std::size_t length = kLengthBase[length_symbol] + bits.Take(kLengthExtra[length_symbol]);
        const int distance_symbol = NextSymbol(bits, distances_);
        if (distance_symbol < 0 || distance_symbol >= 30 || !bits.Has(kDistanceExtra[distance_symbol])) {
            tail.fault = distance_symbol >= 30;
            bits = start;
            break;
        }
        const std::size_t distance = kDistanceBase[distance_symbol] + bits.Take(kDistanceExtra[distance_symbol]);
        if (n == limit) break;
        // Bytes decoded in this call count as history too, so the reach grows with n.
        if (distance > history.size() + n) {
            tail.fault = true;
            break;
        }
        // Goes byte by byte because a match may overlap its own output: distance 1 repeats the
        // last byte. With 10 bytes of history, n = 2 and distance 5, it reads history[7] to
        // history[9], then out[0]. A match longer than the room is cut at `limit`.
        for (; length > 0 && n < limit; --length, ++n)
            out[n] = n >= distance ? out[n - distance] : history[history.size() - (distance - n)];
    }
    tail.produced = n;
    tail.filled = n == limit;
    return tail;
}

}  // namespace isal_inflater
}  // namespace vantile
