// The kernels built with AVX-512 F and VL (without FMA: no fused multiply-adds):
// sixteen lanes where samples are independent; on the detector's chains, mask
// blends and 32 registers, so that nothing spills. Used only where the processor
// has both.
#if defined(__x86_64__)

#include "StudioKernelBodies.h"

namespace corvane::studio::kernels
{
const Table avx512Table = tableWith<lanes::VectorsOf<16>::Floats> ("AVX-512");
} // namespace corvane::studio::kernels

#endif
