// The state that vector code outside the program leaves behind.
#pragma once

namespace vantile {

// ISA-L's vector routines return with the upper halves of the wide vector registers
// in use. Until something clears them, every SSE instruction after them waits on
// those halves: the Paeth loop ran 2.7 times slower. Called after each ISA-L call;
// costs nothing where the processor has no such registers.
void ClearUpperVectorHalves();

}  // namespace vantile
