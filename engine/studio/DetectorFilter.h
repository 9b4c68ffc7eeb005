#pragma once

#include <cmath>

// The detector's second-order Butterworth filters as a trapezoidal state-variable
// filter: the bilinear transform of the analogue prototype, prewarped at the cutoff,
// whose states stay meaningful while the cutoff moves, so that a cutoff can glide
// without clicks. Coefficients are worked out per stretch of samples (with the C
// library, off the per-sample path); a step is plain multiplications and additions.
namespace corvane::studio
{
// Cutoffs are kept below this share of the rate, where the prewarp stays well behaved.
constexpr double highestCutoffShare = 0.45;

struct FilterCoefficients
{
    // The filter's own (a1, a2, a3) and the integrators' next states written out from
    // them (ic1' = b1·ic1 + b2·v3, ic2' = d1·ic2 + b2·ic1 + d3·x), so that each state
    // waits on one multiplication and two additions per sample, not five steps.
    float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f;
    float b1 = 1.0f, b2 = 0.0f, d1 = 1.0f, d3 = 0.0f;
    float damping = 1.41421354f; // 1/Q, √2 for Butterworth

    static FilterCoefficients forCutoff (double cutoffHz, double sampleRate) noexcept
    {
        constexpr double pi = 3.141592653589793;
        const double cutoff = cutoffHz < highestCutoffShare * sampleRate ? cutoffHz : highestCutoffShare * sampleRate;
        const double g = std::tan (pi * cutoff / sampleRate);
        const double k = 1.4142135623730951;
        const double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
        FilterCoefficients c;
        c.a1 = static_cast<float> (a1);
        c.a2 = static_cast<float> (a2);
        c.a3 = static_cast<float> (a3);
        c.b1 = static_cast<float> (2.0 * a1 - 1.0);
        c.b2 = static_cast<float> (2.0 * a2);
        c.d1 = static_cast<float> (1.0 - 2.0 * a3);
        c.d3 = static_cast<float> (2.0 * a3);
        c.damping = static_cast<float> (k);
        return c;
    }
};

// The two integrators' states, for one channel (T = float) or several at once
// (T = lanes::Floats), lane by lane the same arithmetic. Always inlined: the files
// built for wider instruction sets use it too, and an out-of-line copy of theirs
// must not stand in for the baseline's.
template <typename T>
struct FilterStateOf
{
    T ic1{}, ic2{};

    [[gnu::always_inline]] T lowPass (const FilterCoefficients& c, T input) noexcept
    {
        const T v3 = input - ic2;
        const T v2 = ic2 + c.a2 * ic1 + c.a3 * v3;
        advance (c, input, v3);
        return v2;
    }

    [[gnu::always_inline]] T highPass (const FilterCoefficients& c, T input) noexcept
    {
        const T v3 = input - ic2;
        const T v1 = c.a1 * ic1 + c.a2 * v3;
        const T v2 = ic2 + c.a2 * ic1 + c.a3 * v3;
        advance (c, input, v3);
        return input - c.damping * v1 - v2;
    }

    // As if the low-pass had long been fed `level`: its output starts there, so a
    // low-pass switched on does not first fall to zero.
    [[gnu::always_inline]] void settleLowPassAt (T level) noexcept
    {
        ic1 = T{};
        ic2 = level;
    }

private:
    [[gnu::always_inline]] void advance (const FilterCoefficients& c, T input, T v3) noexcept
    {
        const T next1 = c.b1 * ic1 + c.b2 * v3;
        ic2 = c.d1 * ic2 + c.b2 * ic1 + c.d3 * input;
        ic1 = next1;
    }
};

using FilterState = FilterStateOf<float>;

inline bool isFinite (const FilterState& state) noexcept { return std::isfinite (state.ic1) && std::isfinite (state.ic2); }
} // namespace corvane::studio
