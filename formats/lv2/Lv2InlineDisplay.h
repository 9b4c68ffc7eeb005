#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

// Ardour's inline display: a small picture of the plug-in in the mixer strip, drawn
// by the plug-in on the host's GUI thread when the plug-in asks for it (queue_draw,
// callable from the audio thread). Declared here from its published interface: the
// host hands the plug-in queue_draw as a feature, the plug-in offers render() as
// extension data, and render() returns a Cairo ARGB32 surface (premultiplied,
// native byte order) that the plug-in keeps until the next call.
namespace corvane::lv2
{
inline constexpr const char* inlineDisplayInterfaceUri = "http://harrisonconsoles.com/lv2/inlinedisplay#interface";
inline constexpr const char* inlineDisplayQueueDrawUri = "http://harrisonconsoles.com/lv2/inlinedisplay#queue_draw";

struct InlineDisplaySurface
{
    unsigned char* data;
    int width, height, stride;
};

struct InlineDisplayInterface
{
    InlineDisplaySurface* (*render) (void* instance, std::uint32_t width, std::uint32_t maximumHeight);
};

struct InlineDisplayQueueDraw
{
    void* handle;
    void (*queueDraw) (void* handle);
};

// The gain Corvane applied over the last few seconds, in slots of a fixed length:
// the audio thread adds each block's largest gain, the GUI thread reads the slots.
// Lock-free and without allocation after construction; a reader may see a slot
// being written, which shows as that slot's old or new value.
class GainTrace
{
public:
    static constexpr int numSlots = 256;
    static constexpr double slotSeconds = 0.02; // 5.12 s in all

    void prepare (double sampleRate) noexcept;

    // Audio thread: a block of numSamples whose largest gain was `gain`. True when
    // it completed a slot.
    bool add (float gain, std::uint32_t numSamples) noexcept;

    // GUI thread: the slots' gains, oldest first.
    std::array<float, numSlots> read() const noexcept;

private:
    std::array<std::atomic<float>, numSlots> slots{};
    std::atomic<std::uint32_t> written{ 0 }; // slots completed, ever
    double samplesPerSlot = 960.0, filled = 0.0;
    float slotPeak = 1.0f;
};

// The trace drawn on the skin's colours: black, the gain over time as a yellow
// area from 0 dB at the bottom up to the largest gain shown (at least 6 dB) at
// the top, the newest on the right.
class TracePicture
{
public:
    // The picture for a strip `width` wide with at most `maximumHeight`; it stays
    // valid until the next call.
    InlineDisplaySurface* render (const std::array<float, GainTrace::numSlots>& gains, int width, int maximumHeight);

    // Its height for a width: a strip's proportions, never taller than allowed.
    static int heightFor (int width, int maximumHeight) noexcept;

private:
    std::vector<std::uint32_t> pixels;
    InlineDisplaySurface surface{};
};
} // namespace corvane::lv2
