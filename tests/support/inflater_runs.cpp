/*
 * Makes repeatable test data, compresses it with zlib and drives an inflater over the stream piece
 * by piece. A run becomes an Outcome, the log of its calls together with its output. Difference
 * then compares two such outcomes and cuts their logs down to a report that a failing test can
 * print.
 */
#include "inflater_runs.h"

#include <zlib.h>

#include <random>
#include <sstream>

namespace inflatertest {

Bytes Picture(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t row = i / 3000;
        // A slow ramp along rows of 3000 bytes, wrapped to 8 bits, with grain of 0 to 15 on about
        // a quarter of them. Byte 6014 is row 2, column 14: 14 / 7 + 2 * 3 = 8 before grain.
        data[i] = static_cast<std::uint8_t>((i % 3000) / 7 + row * 3 + (random() % 4 == 0 ? random() % 16 : 0));
    }
    return data;
}

Bytes Deflate(const Bytes& data, int level, int strategy, int window_bits, const Bytes& dictionary) {
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, window_bits, 8, strategy);
    if (!dictionary.empty()) deflateSetDictionary(&z, dictionary.data(), static_cast<uInt>(dictionary.size()));
    // Asked after the level, window and dictionary are set, as the bound depends on them. With
    // this much room one Z_FINISH call writes the whole stream.
    Bytes out(deflateBound(&z, static_cast<uLong>(data.size())) + 64);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

namespace {

// Long logs are shown from a little before their first difference.
std::string Shown(const std::string& calls) { return calls.size() <= 160 ? calls : "..." + calls.substr(calls.size() - 160); }

}  // namespace

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    return out << Shown(outcome.calls) << " (" << outcome.output.size() << " bytes)";
}

std::string Logged(const vantile::InflateStep& step, std::size_t output) {
    std::string text = vantile::InflateStatusText(step.status);
    text += '@';
    text += std::to_string(output);
    if (!vantile::IsFailure(step.status)) {
        text += '/';
        text += std::to_string(step.used);
    }
    text += ' ';
    return text;
}

Outcome InflatedBy(vantile::Inflater& inflater, const Bytes& stream, std::size_t piece, std::uint64_t room,
                   bool budget) {
    Collector sink;
    Outcome outcome;
    for (std::size_t at = 0; at < stream.size();) {
        const std::size_t size = std::min(piece, stream.size() - at);
        const std::size_t before = sink.bytes_.size();
        const vantile::InflateStep step = inflater.Inflate({stream.data() + at, size}, room, sink);
        const std::size_t produced = sink.bytes_.size() - before;
        // The allowance shrinks by what came out: 100 bytes of room less 60 produced leaves 40.
        // The subtraction is unsigned, so it relies on a call producing no more than its room.
        if (budget) room -= produced;
        outcome.calls += Logged(step, sink.bytes_.size());
        // An OK call that neither read nor wrote would be repeated with the same input for ever.
        if (step.status != vantile::InflateStatus::kOk || (step.used == 0 && produced == 0)) break;
        at += step.used;
    }
    outcome.output = std::move(sink.bytes_);
    return outcome;
}

Outcome Inflated(vantile::InflateBackend backend, const Bytes& stream, std::size_t piece, std::uint64_t room,
                 bool budget) {
    const auto inflater = vantile::MakeInflater(backend);
    return InflatedBy(*inflater, stream, piece, room, budget);
}

std::string Difference(Outcome isal, Outcome zlib) {
    if (isal == zlib) return {};
    std::size_t at = 0;
    while (at < isal.calls.size() && at < zlib.calls.size() && isal.calls[at] == zlib.calls[at]) ++at;
    // Cuts the logs only, 40 characters past the difference. As printing keeps the last 160, a
    // difference at 500 in longer logs is shown from 380 to 540.
    for (Outcome* o : {&isal, &zlib}) o->calls = o->calls.substr(0, std::min(o->calls.size(), at + 40));
    std::size_t byte = 0;
    while (byte < isal.output.size() && byte < zlib.output.size() && isal.output[byte] == zlib.output[byte]) ++byte;
    std::ostringstream text;
    text << "ISA-L " << isal << "\nzlib  " << zlib << "\nfirst output difference at " << byte;
    return text.str();
}

}  // namespace inflatertest
