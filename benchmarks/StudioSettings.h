#pragma once

#include "StudioParameters.h"

#include <utility>
#include <vector>

// Corvane Studio as the benchmarks run it: every feature on (the detector's
// filters, attack and sustain, mid/side or another stereo mode, the mix, the trim)
// with the soft clip, or the limiter in its place.
namespace studiobench
{
inline std::vector<std::pair<corvane::studio::ParameterIndex, float>> everyFeature (bool limiter, corvane::studio::StereoMode stereo)
{
    using namespace corvane::studio;
    return { { attackIndex, 60.0f },
             { sustainIndex, -40.0f },
             { highPassIndex, 80.0f },
             { lowPassIndex, 8000.0f },
             { stereoModeIndex, static_cast<float> (stereo) },
             { mixIndex, 80.0f },
             { trimIndex, -3.0f },
             { ceilingModeIndex, limiter ? 2.0f : 1.0f },
             { ceilingIndex, -1.0f } };
}
} // namespace studiobench
