#include "png_inflater_isal_library.h"

#include <atomic>

#include "shared_library.h"

namespace vantile {

namespace {

std::atomic<const IsalCalls*> loaded{nullptr};

IsalCalls Load() {
    // ABI 2, the releases the package's dependency on libisal2 allows.
    const SharedLibrary library("libisal.so.2");
    IsalCalls calls{};
    library.Find("isal_inflate_init", calls.inflate_init);
    library.Find("isal_inflate_set_dict", calls.inflate_set_dict);
    library.Find("isal_inflate", calls.inflate);
    library.Find("isal_adler32", calls.adler32);
    library.Find("crc32_gzip_refl", calls.crc32);
    return calls;
}

}  // namespace

const IsalCalls& LoadIsal() {
    // A failed load throws out of the initialiser, and the next call tries again.
    static const IsalCalls calls = Load();
    loaded.store(&calls, std::memory_order_release);
    return calls;
}

const IsalCalls* LoadedIsal() { return loaded.load(std::memory_order_acquire); }

}  // namespace vantile
