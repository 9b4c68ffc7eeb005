#pragma once

#include <cstddef>
#include <limits>

// Samples that drive the arithmetic out of range, for the tests that make sure it
// saturates and recovers: far beyond full scale, and not finite at all.
namespace corvane::signals
{
// ±1e30 to ±1e33, positive at even indices: the trims and the shaping overflow.
inline float hot (size_t index) { return (index % 2 == 0 ? 1.0f : -1.0f) * 1.0e30f * static_cast<float> (index % 1000 + 1); }

inline constexpr float nonFiniteValues[] = { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                             std::numeric_limits<float>::quiet_NaN() };

// +inf, -inf and NaN in turn.
inline float nonFinite (size_t index) { return nonFiniteValues[index % 3]; }
} // namespace corvane::signals
