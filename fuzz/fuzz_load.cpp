// libFuzzer target: any bytes through the in-memory load must end in a picture
// of the promised shape or in one of our failures, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <span>

#include "failures.h"
#include "load_picture.h"
#include "picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const vantile::Picture picture = vantile::LoadSourcePictureFromMemory(std::span(data, size));
        if (picture.Width() != vantile::kLineColumns || picture.Height() < 1 || picture.Height() > 65535)
            __builtin_trap();
    } catch (const vantile::Exception& failure) {
        if (failure.Message().empty()) __builtin_trap();
    }
    return 0;
}
