#include "Lv2InlineDisplay.h"

#include <algorithm>
#include <cmath>

namespace corvane::lv2
{
void GainTrace::prepare (double sampleRate) noexcept
{
    samplesPerSlot = std::max (1.0, sampleRate * slotSeconds);
    filled = 0.0;
    slotPeak = 1.0f;
}

bool GainTrace::add (float gain, std::uint32_t numSamples) noexcept
{
    const float blockGain = std::isfinite (gain) ? std::max (1.0f, gain) : 1.0f;
    slotPeak = std::max (slotPeak, blockGain);
    filled += numSamples;

    if (filled < samplesPerSlot)
        return false;

    // A block longer than a slot fills every slot it spans with its gain.
    const auto position = written.load (std::memory_order_relaxed);
    std::uint32_t completed = 0;

    for (; filled >= samplesPerSlot && completed < numSlots; filled -= samplesPerSlot, ++completed)
    {
        slots[(position + completed) % numSlots].store (slotPeak, std::memory_order_relaxed);
        slotPeak = blockGain;
    }

    filled = std::fmod (filled, samplesPerSlot);
    slotPeak = filled > 0.0 ? blockGain : 1.0f;
    written.store (position + completed, std::memory_order_release);
    return true;
}

std::array<float, GainTrace::numSlots> GainTrace::read() const noexcept
{
    std::array<float, numSlots> gains;
    const auto position = written.load (std::memory_order_acquire);

    for (std::uint32_t i = 0; i < numSlots; ++i)
    {
        // Slots never written hold no gain: 1, nothing boosted.
        const float gain = slots[(position + i) % numSlots].load (std::memory_order_relaxed);
        gains[i] = gain >= 1.0f ? gain : 1.0f;
    }

    return gains;
}

int TracePicture::heightFor (int width, int maximumHeight) noexcept
{
    return std::max (1, std::min (maximumHeight, std::max (16, width / 3)));
}

namespace
{
// The skin's colours, as premultiplied ARGB words.
constexpr std::uint32_t black = 0xff000000u;
constexpr std::uint32_t discYellow = 0xffd6c80cu;
constexpr std::uint32_t baseline = 0xff404040u;

std::uint32_t mix (std::uint32_t from, std::uint32_t to, float amount) noexcept
{
    std::uint32_t out = 0xff000000u;

    for (int shift : { 0, 8, 16 })
    {
        const float a = static_cast<float> ((from >> shift) & 0xffu), b = static_cast<float> ((to >> shift) & 0xffu);
        out |= static_cast<std::uint32_t> (std::lround (a + (b - a) * amount)) << shift;
    }

    return out;
}

float decibels (float gain) noexcept { return 20.0f * std::log10 (std::max (1.0f, gain)); }
} // namespace

InlineDisplaySurface* TracePicture::render (const std::array<float, GainTrace::numSlots>& gains, int width, int maximumHeight)
{
    width = std::max (1, width);
    const int height = heightFor (width, maximumHeight);
    pixels.assign (static_cast<size_t> (width * height), black);

    // The scale: 0 dB at the bottom row, the largest gain shown (at least 6 dB) at the top.
    float topDb = 6.0f;
    for (const float gain : gains)
        topDb = std::max (topDb, decibels (gain));

    const int area = std::max (1, height - 1); // the bottom row is the 0 dB line
    const auto columnGain = [&gains, width] (int x)
    {
        // The slots this column covers, the newest at the right edge; their largest gain.
        const int first = x * GainTrace::numSlots / width;
        const int last = std::max (first + 1, (x + 1) * GainTrace::numSlots / width);
        return *std::max_element (gains.begin() + first, gains.begin() + last);
    };

    for (int x = 0; x < width; ++x)
    {
        pixels[static_cast<size_t> ((height - 1) * width + x)] = baseline;
        const float filledRows = decibels (columnGain (x)) / topDb * static_cast<float> (area);
        const int whole = static_cast<int> (filledRows);

        for (int row = 0; row < std::min (whole, area); ++row)
            pixels[static_cast<size_t> ((height - 2 - row) * width + x)] = discYellow;

        // The top edge smoothed by how much of its row it covers.
        if (whole < area)
            pixels[static_cast<size_t> ((height - 2 - whole) * width + x)] =
                mix (black, discYellow, filledRows - static_cast<float> (whole));
    }

    surface = { reinterpret_cast<unsigned char*> (pixels.data()), width, height, width * 4 };
    return &surface;
}
} // namespace corvane::lv2
