// The kernels four lanes wide, in each architecture's baseline instructions, and
// the choice of a table.
#include "ShapingKernels.h"
#include "StudioKernelBodies.h"

namespace corvane::studio::kernels
{
const Table baselineTable = tableWith<lanes::Floats> ("baseline");

const Table& active() noexcept
{
#if defined(__x86_64__)
    // The AVX-512 table also uses AVX-512's 128-bit forms (VL), for the detector's
    // four lanes: without them, the AVX2 table serves.
    switch (shaping::activeKernels().path)
    {
    case shaping::VectorPath::avx512:
        return __builtin_cpu_supports ("avx512vl") ? avx512Table : avx2Table;
    case shaping::VectorPath::avx2:
        return avx2Table;
    case shaping::VectorPath::scalar:
    case shaping::VectorPath::sse2:
    case shaping::VectorPath::neon:
        break;
    }
#endif
    return baselineTable;
}
} // namespace corvane::studio::kernels
