#pragma once

#include <cmath>

// The detector's second-order Butterworth filters as a trapezoidal state-variable
// filter: the bilinear transform of the analogue prototype, prewarped at the cutoff,
// whose states stay meaningful while the cutoff moves, so that a cutoff can glide
// without clicks. Coefficients are worked out per stretch of samples (with the C
// library, off the per-sample path); a step is plain multiplications and additions.
namespace corvane::studio
{
struct FilterCoefficients
{
    float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f;
    float damping = 1.41421354f; // 1/Q, √2 for Butterworth

    // Cutoffs are kept below 0.45 of the rate, where the prewarp stays well behaved.
    static FilterCoefficients forCutoff (double cutoffHz, double sampleRate) noexcept
    {
        constexpr double pi = 3.141592653589793;
        const double cutoff = cutoffHz < 0.45 * sampleRate ? cutoffHz : 0.45 * sampleRate;
        const double g = std::tan (pi * cutoff / sampleRate);
        const double k = 1.4142135623730951;
        const double a1 = 1.0 / (1.0 + g * (g + k));
        FilterCoefficients c;
        c.a1 = static_cast<float> (a1);
        c.a2 = static_cast<float> (g * a1);
        c.a3 = static_cast<float> (g * g * a1);
        c.damping = static_cast<float> (k);
        return c;
    }
};

struct FilterState
{
    float ic1 = 0.0f, ic2 = 0.0f; // the two integrators

    // Band-pass and low-pass outputs of one step.
    struct Outputs
    {
        float band, low;
    };

    Outputs step (const FilterCoefficients& c, float input) noexcept
    {
        const float v3 = input - ic2;
        const float v1 = c.a1 * ic1 + c.a2 * v3;
        const float v2 = ic2 + c.a2 * ic1 + c.a3 * v3;
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        return { v1, v2 };
    }

    float lowPass (const FilterCoefficients& c, float input) noexcept { return step (c, input).low; }

    float highPass (const FilterCoefficients& c, float input) noexcept
    {
        const auto out = step (c, input);
        return input - c.damping * out.band - out.low;
    }

    // As if the low-pass had long been fed `level`: its output starts there, so a
    // low-pass switched on does not first fall to zero.
    void settleLowPassAt (float level) noexcept
    {
        ic1 = 0.0f;
        ic2 = level;
    }

    bool isFinite() const noexcept { return std::isfinite (ic1) && std::isfinite (ic2); }
};
} // namespace corvane::studio
