// ISA-L's functions, found in libisal.so.2 when an inflater first needs ISA-L: a small
// picture, which zlib decodes whole, starts and ends without loading it.
#pragma once

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

namespace vantile {

// Each of ISA-L's functions the decoder uses, typed as ISA-L's headers declare it.
struct IsalCalls {
    decltype(&isal_inflate_init) inflate_init;
    decltype(&isal_inflate_set_dict) inflate_set_dict;
    decltype(&isal_inflate) inflate;
    decltype(&isal_adler32) adler32;
    decltype(&::crc32_gzip_refl) crc32;  // zlib's CRC-32
};

// ISA-L's functions, loaded on the first call and kept. Throws EOutOfResources when
// the library or one of them is missing.
const IsalCalls& LoadIsal();

// ISA-L's functions once LoadIsal has loaded them, else null: the CRC and Adler-32
// sums then are zlib's, the same values.
const IsalCalls* LoadedIsal();

}  // namespace vantile
