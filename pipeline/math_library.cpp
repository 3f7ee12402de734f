#include "math_library.h"

#include "shared_library.h"

namespace vantile {

namespace {

MathCalls Load() {
    const SharedLibrary library("libm.so.6");
    MathCalls calls{};
    library.Find("pow", calls.pow);
    library.Find("nearbyint", calls.nearbyint);
    library.Find("atan2", calls.atan2);
    library.Find("lround", calls.lround);
    library.Find("fegetround", calls.fegetround);
    library.Find("fesetround", calls.fesetround);
    return calls;
}

}  // namespace

const MathCalls& Math() {
    // A failed load throws out of the initialiser, and the next call tries again.
    static const MathCalls calls = Load();
    return calls;
}

}  // namespace vantile
