#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Four floats worked on at once, through the compiler's vector extensions (GCC and
// Clang): SSE2 on x86-64, NEON on arm64, without instructions a processor might
// lack. Lane by lane the operations are the scalar ones, in the same order and
// rounded the same way (the build keeps multiplications and additions apart), so
// the bits are those of the scalar code on every platform.
namespace corvane::studio::lanes
{
typedef float Floats __attribute__ ((vector_size (16)));
typedef std::int32_t Ints __attribute__ ((vector_size (16)));
constexpr int width = 4;

inline Floats load (const float* p) noexcept
{
    Floats v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

inline void store (float* p, Floats v) noexcept { std::memcpy (p, &v, sizeof (v)); }

inline Floats broadcast (float x) noexcept { return Floats{ x, x, x, x }; }

inline Ints bitsOf (Floats v) noexcept
{
    Ints bits;
    std::memcpy (&bits, &v, sizeof (bits));
    return bits;
}

inline Floats floatsOf (Ints bits) noexcept
{
    Floats v;
    std::memcpy (&v, &bits, sizeof (v));
    return v;
}

// mask ? a : b, lane by lane; a comparison's result is such a mask.
inline Floats select (Ints mask, Floats a, Floats b) noexcept { return floatsOf ((bitsOf (a) & mask) | (bitsOf (b) & ~mask)); }

inline Floats abs (Floats v) noexcept { return floatsOf (bitsOf (v) & 0x7fffffff); }

// Runs kernel (const-pointer offset) over count values four at a time; the last
// one to three go through a padded copy (padded with `pad` in each input), so
// every value is worked out by the same lane code.
template <std::size_t numInputs, std::size_t numOutputs, typename Kernel>
inline void forEach (const float* const (&inputs)[numInputs], float* const (&outputs)[numOutputs], int count, float pad,
                     Kernel&& kernel) noexcept
{
    int i = 0;
    for (; i + width <= count; i += width)
    {
        Floats in[numInputs], out[numOutputs];
        for (std::size_t k = 0; k < numInputs; ++k)
            in[k] = load (inputs[k] + i);
        kernel (in, out);
        for (std::size_t k = 0; k < numOutputs; ++k)
            store (outputs[k] + i, out[k]);
    }
    if (i == count)
        return;

    const int rest = count - i;
    Floats in[numInputs], out[numOutputs];
    for (std::size_t k = 0; k < numInputs; ++k)
    {
        float padded[width] = { pad, pad, pad, pad };
        std::memcpy (padded, inputs[k] + i, sizeof (float) * static_cast<size_t> (rest));
        in[k] = load (padded);
    }
    kernel (in, out);
    for (std::size_t k = 0; k < numOutputs; ++k)
    {
        float padded[width];
        store (padded, out[k]);
        std::memcpy (outputs[k] + i, padded, sizeof (float) * static_cast<size_t> (rest));
    }
}
} // namespace corvane::studio::lanes
