#pragma once

#include "Parameters.h"

#include <array>
#include <cstddef>

namespace corvane
{
// A factory preset: where it is the only place one is written. The LV2 bundle's
// presets, the VST3 preset files and the renderer's --preset are made from these
// rows, and the sound figures measure each on its source at its level.
struct Preset
{
    const char* name;                        // as hosts list it, and the VST3 preset's file name; renaming moves its LV2 address
    const char* description;                 // one line, claiming only what the measured table shows
    const char* source;                      // the material it was designed on
    float sourcePeakDb;                      // the peak level, in dBFS, that its Input trim expects of the source
    std::array<float, numParameters> values; // in the parameter table's order, each on its parameter's step
};

// Corvane's boost grows with the level it sees, so each preset's Input brings a
// source arriving at sourcePeakDb to where the boost does what the name says, and
// its Output brings the peaks back near where they came in.
inline constexpr std::array<Preset, 13> presetTable{ {
    // values: punch, speed, release (ms), input (dB), output (dB)
    { "Kick Attack", "Kick: the hit stands out from its body, peaks kept.", "kick", -8.0f, { 20.0f, 20.0f, 40.0f, 6.0f, -16.0f } },
    { "Kick Click", "Kick: a shorter, harder hit than Kick Attack, peaks kept.", "kick", -8.0f, { 40.0f, 70.0f, 20.0f, 6.0f, -19.0f } },
    { "Snare Crack", "Snare: a sharper hit, its ring pulled back, peaks kept.", "snare", -8.0f, { 30.0f, 30.0f, 40.0f, 6.0f, -18.0f } },
    { "Snare Gentle",
      "Snare: a gentler lift than Snare Crack, keeping more of the ring.",
      "snare",
      -8.0f,
      { 20.0f, 0.0f, 150.0f, 6.0f, -16.0f } },
    { "Hats Tick", "Hats: crisper ticks over quieter sizzle, peaks kept.", "hats", -18.0f, { 30.0f, 30.0f, 20.0f, 12.0f, -19.0f } },
    { "Toms Punch", "Toms: the stick forward, the ring back, peaks kept.", "toms", -10.0f, { 25.0f, 20.0f, 50.0f, 8.0f, -18.5f } },
    { "Room Kit Closer",
      "Room-miked kit: hits forward, the room back, peaks kept.",
      "room kit",
      -6.0f,
      { 40.0f, 40.0f, 60.0f, 4.0f, -15.0f } },
    { "Bass Pluck", "Bass: each note's start over its sustain, peaks kept.", "bass", -10.0f, { 40.0f, 40.0f, 60.0f, 8.0f, -17.0f } },
    { "Guitar Strum",
      "Strummed guitar: each strum's start over its ring, peaks kept.",
      "guitar",
      -12.0f,
      { 25.0f, 45.0f, 80.0f, 10.0f, -19.0f } },
    { "Loop Gentle", "Drum loop: a light lift of the hits, peaks kept.", "loop", -3.0f, { 10.0f, 40.0f, 60.0f, -8.0f, 5.0f } },
    { "Loop Smack", "Drum loop: the hits hard, the rest pulled back, peaks kept.", "loop", -3.0f, { 40.0f, 30.0f, 60.0f, 0.0f, -10.5f } },
    { "Drum Bus Lift",
      "Drum mix: more lift than Loop Gentle, less than Loop Smack, peaks kept.",
      "loop",
      -6.0f,
      { 20.0f, 40.0f, 80.0f, 2.0f, -8.5f } },
    { "Transient Max",
      "Any hit: the largest rise in crest factor of the set, peaks kept.",
      "kick",
      -8.0f,
      { 100.0f, 0.0f, 5.0f, 0.0f, -19.5f } },
} };
} // namespace corvane
