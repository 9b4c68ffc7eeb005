#pragma once

// The numbers of Corvane Studio's sound that the per-sample kernels, the signal
// path and the tests' model share, without the framework.
namespace corvane::studio
{
// How the detector's envelopes become gain.
//
// The peak envelope takes each new peak at once and holds it for holdMs while the
// signal keeps coming back to within refreshShare of it; only then does it fall,
// with fallMs, and it stops falling as soon as the signal is back within
// refreshShare. So it does not ripple with a low note's cycles, and a steady tone
// gives a steady envelope. Two envelopes follow it: a rising one (the attack time,
// falling with it at once) and a holding one (rising with it at once, the release
// time). Their ratios in octaves do not depend on the level and are never negative:
//   onset = log2 ((peak + floor) / (rising + floor)), while the rising one lags an attack;
//   tail = log2 ((holding + floor) / (peak + floor)), while the peak falls faster than the hold.
// Both are 0 on a steady tone. The gain in octaves is
//   attack · min (attackSlope · onset, gainLimit) + sustain · min (sustainSlope · tail, gainLimit)
// with attack and sustain from −1 to 1, so 0 % gives exactly 2^0 = 1.
namespace law
{
constexpr float holdMs = 20.0f;
constexpr float refreshShare = 0.8f;
constexpr float fallMs = 10.0f;
constexpr float attackSlope = 2.0f;
constexpr float sustainSlope = 1.0f;
constexpr float gainLimit = 4.0f; // octaves: ±24.1 dB
// Keeps the ratios at 1 in silence; far below any level the detector can meet.
constexpr float envelopeFloor = 1.0e-30f;
// A ratio is held below 2^64 before its logarithm, far beyond where gainLimit cuts in.
constexpr float ratioLimit = 0x1p64f;
constexpr double decibelsPerOctave = 6.020599913279624;
} // namespace law

// The soft clip's curve for a ceiling c: linear up to knee·c, then bending towards
// ceilingReach·c, which it never reaches: c·(k + (r − k)·v/(1 + v)) with
// v = (|x|/c − k)/(r − k). Below 1 so that what the curve flattens has room for the
// peaks between its samples.
namespace softClip
{
constexpr float knee = 0.5f;
constexpr float ceilingReach = 0.9f;
} // namespace softClip
} // namespace corvane::studio
