// The kernels built with AVX2 (without FMA: no fused multiply-adds): eight lanes
// where samples are independent, blends and three-operand forms on the detector's
// chains. Used only where the processor has AVX2.
#if defined(__x86_64__)

#include "StudioKernelBodies.h"

namespace corvane::studio::kernels
{
const Table avx2Table = tableWith<lanes::VectorsOf<8>::Floats> ("AVX2");
} // namespace corvane::studio::kernels

#endif
