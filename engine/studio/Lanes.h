#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Floats worked on several at once, through the compiler's vector extensions (GCC
// and Clang): four lanes everywhere (SSE2 on x86-64, NEON on arm64), and eight or
// sixteen in the files built for AVX2 and AVX-512 (StudioKernels.h). Lane by lane
// the operations are the scalar ones, in the same order and rounded the same way
// (the build keeps multiplications and additions apart), so the bits are those of
// the scalar code on every platform and at every width.
//
// Everything here has internal linkage (static): the files built with wider
// instructions include it too, and none of their copies may stand in for the
// baseline's at link time.
namespace corvane::studio::lanes
{
template <int numLanes>
struct VectorsOf
{
    typedef float Floats __attribute__ ((vector_size (4 * numLanes)));
    typedef std::int32_t Ints __attribute__ ((vector_size (4 * numLanes)));
};

using Floats = VectorsOf<4>::Floats;
using Ints = VectorsOf<4>::Ints;
constexpr int width = 4;

// The lanes of a vector type, and the integer vector its comparisons give.
template <typename V>
constexpr int lanesOf = static_cast<int> (sizeof (V) / sizeof (float));
template <typename V>
using MaskOf = typename VectorsOf<lanesOf<V>>::Ints;

template <typename V = Floats>
static inline V load (const float* p) noexcept
{
    V v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

template <typename V>
static inline void store (float* p, V v) noexcept
{
    std::memcpy (p, &v, sizeof (v));
}

template <typename V = Floats>
static inline V broadcast (float x) noexcept
{
    return V{} + x;
}

template <typename V>
static inline MaskOf<V> bitsOf (V v) noexcept
{
    MaskOf<V> bits;
    std::memcpy (&bits, &v, sizeof (bits));
    return bits;
}

template <typename M>
static inline typename VectorsOf<lanesOf<M>>::Floats floatsOf (M bits) noexcept
{
    typename VectorsOf<lanesOf<M>>::Floats v;
    std::memcpy (&v, &bits, sizeof (v));
    return v;
}

// mask ? a : b, lane by lane; a comparison's result is such a mask. Written as the
// vector conditional so that instruction sets with a blend use it.
template <typename M, typename V>
static inline V select (M mask, V a, V b) noexcept
{
    return mask ? a : b;
}

// The first two lanes twice: {v[0], v[1], v[0], v[1]}. Each compiler spells the
// shuffle its own way.
static inline Floats lowPairTwice (Floats v) noexcept
{
#if defined(__clang__)
    return __builtin_shufflevector (v, v, 0, 1, 0, 1);
#else
    return __builtin_shuffle (v, Ints{ 0, 1, 0, 1 });
#endif
}

template <typename V>
static inline V abs (V v) noexcept
{
    return floatsOf (bitsOf (v) & 0x7fffffff);
}

// Runs kernel over count values `lanes` at a time; the last few go through a
// padded copy (padded with `pad` in each input), so every value is worked out by
// the same lane code whatever the width.
template <typename V = Floats, std::size_t numInputs, std::size_t numOutputs, typename Kernel>
static inline void forEach (const float* const (&inputs)[numInputs], float* const (&outputs)[numOutputs], int count, float pad,
                            Kernel&& kernel) noexcept
{
    constexpr int step = lanesOf<V>;
    int i = 0;
    for (; i + step <= count; i += step)
    {
        V in[numInputs], out[numOutputs];
        for (std::size_t k = 0; k < numInputs; ++k)
            in[k] = load<V> (inputs[k] + i);
        kernel (in, out);
        for (std::size_t k = 0; k < numOutputs; ++k)
            store (outputs[k] + i, out[k]);
    }
    if (i == count)
        return;

    const int rest = count - i;
    V in[numInputs], out[numOutputs];
    for (std::size_t k = 0; k < numInputs; ++k)
    {
        float padded[static_cast<std::size_t> (step)];
        for (auto& x : padded)
            x = pad;
        std::memcpy (padded, inputs[k] + i, sizeof (float) * static_cast<size_t> (rest));
        in[k] = load<V> (padded);
    }
    kernel (in, out);
    for (std::size_t k = 0; k < numOutputs; ++k)
    {
        float padded[static_cast<std::size_t> (step)];
        store (padded, out[k]);
        std::memcpy (outputs[k] + i, padded, sizeof (float) * static_cast<size_t> (rest));
    }
}
} // namespace corvane::studio::lanes
