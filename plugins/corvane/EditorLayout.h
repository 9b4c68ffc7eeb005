#pragma once

// The window's geometry, in window pixels. The editor places its controls by it
// and the skin generator draws the knob discs under them by it, so the two
// cannot drift apart.
namespace corvane::layout
{
struct Box
{
    int x, y, width, height;
};

struct Disc
{
    float centreX, centreY, diameter;
};

// A knob's bounds hold its 20-pixel value box on top and the knob below; the
// disc is the knob's painted body, centred on that lower area.
struct Knob
{
    Box bounds;
    Disc disc;
};

inline constexpr int windowWidth = 800;
inline constexpr int windowHeight = 400;
// The skin is drawn at twice the window's size.
inline constexpr float skinScale = 2.0f;

inline constexpr Knob punchKnob{ { 460, 146, 170, 170 }, { 545.0f, 242.0f, 152.0f } };
inline constexpr Knob speedKnob{ { 373, 241, 80, 80 }, { 413.0f, 291.0f, 58.0f } };
inline constexpr Knob releaseKnob{ { 637, 241, 80, 80 }, { 677.0f, 291.0f, 58.0f } };
inline constexpr Box inputBox{ 716, 166, 65, 20 };
inline constexpr Box outputBox{ 716, 195, 65, 20 };
} // namespace corvane::layout
