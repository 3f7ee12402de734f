// The C library's mathematics (libm.so.6), loaded when first needed: only a picture's
// gamma and a spin's angles use it, so most runs start without loading and relocating it.
#pragma once

namespace vantile {

// Each libm function used outside the compiler's own inline forms, typed as <cmath>
// and <cfenv> declare the C ones.
struct MathCalls {
    double (*pow)(double, double);
    double (*nearbyint)(double);
    double (*atan2)(double, double);
    long (*lround)(double);
    int (*fegetround)();
    int (*fesetround)(int);
};

// libm's functions, loaded on the first call and kept. Throws EOutOfResources when the
// library or one of them is missing.
const MathCalls& Math();

}  // namespace vantile
