#pragma once

// The work of a block that does not lie on the followers' chains: the input trim
// with the detector, and the shaping 2^d with the output trim. Each is written for
// several instruction sets; the widest the processor has is chosen at run time, so
// one binary runs on any processor of its architecture. Every path gives the bits
// of the scalar one on every input: lane by lane the same operations in the same
// order, without fused multiply-adds, and the rare lanes that overflow or need the
// library's 2^x (arguments of 128 or more, non-finite ones) go through the scalar
// code itself.
namespace shaping
{
enum class VectorPath
{
    scalar, // the reference: one sample at a time
    sse2,   // x86-64's baseline, 4 lanes
    avx2,   // 8 lanes
    avx512, // 16 lanes
    neon,   // arm64's baseline, 4 lanes
};
constexpr VectorPath allVectorPaths[] = { VectorPath::scalar, VectorPath::sse2, VectorPath::avx2, VectorPath::avx512, VectorPath::neon };

// One stretch of the shaping: d = max(fast − slow·slowGain, 0)·punchGain, then each
// channel x becomes ((2^d·x − x)·2 + x)·outputGain.
struct Stretch
{
    const float* fast;
    const float* slow;
    float* factors; // receives 2^d, as long as fast and slow
    float* const* channels;
    int numChannels;
    int channelOffset; // where the stretch's sample 0 lies in the channels
    float slowGain, punchGain, outputGain;
};

struct Kernels
{
    VectorPath path;
    const char* name;
    // The input trim fused with the rectified detector: the mean of the two trimmed
    // channels, or the one trimmed channel; a product that overflows saturates.
    void (*trimStereo) (float* left, float* right, float* detector, int count, float gain) noexcept;
    void (*trimMono) (float* samples, float* detector, int count, float gain) noexcept;
    // Samples from..from+count of a stretch, in place in its channels.
    void (*shape) (const Stretch& stretch, int from, int count) noexcept;
    // Replaces each value d by 2^d (what shape() does to d, for the tests).
    void (*exponentiate) (float* values, int count) noexcept;
};

// The kernels of a path, or nullptr where this build or this processor lacks it.
const Kernels* kernelsFor (VectorPath path) noexcept;

// The kernels in use: the widest path available, unless one was forced.
const Kernels& activeKernels() noexcept;

// Makes every later block use this path (for tests and benchmarks); false, and
// nothing changed, where it is not available.
bool forcePath (VectorPath path) noexcept;

// Goes back to the widest path available.
void useWidestPath() noexcept;

// The scalar reference of each kernel, which the vector paths use for the lanes
// they leave to it.
namespace scalar
{
void trimStereo (float* left, float* right, float* detector, int count, float gain) noexcept;
void trimMono (float* samples, float* detector, int count, float gain) noexcept;
void shape (const Stretch& stretch, int from, int count) noexcept;
void exponentiate (float* values, int count) noexcept;
void shapeAndTrim (float* samples, const float* factors, int count, float outputGain) noexcept;
// The output trim alone, saturating (for output channels without an input).
void applyGain (float* samples, int count, float gain) noexcept;
} // namespace scalar

// Each path's table, defined in the file built for its instruction set.
extern const Kernels sse2Kernels;
extern const Kernels avx2Kernels;
extern const Kernels avx512Kernels;
extern const Kernels neonKernels;
} // namespace shaping
