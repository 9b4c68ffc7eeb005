#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

namespace corvane::studio
{
// What the audio thread measured over one short slice of the signal, for the
// editor's view and meters: the peaks in and out (linear, over all channels) and
// the attack and sustain gains furthest from 0 dB.
struct MeterSlice
{
    float inputPeak = 0.0f, outputPeak = 0.0f;
    float attackDb = 0.0f, sustainDb = 0.0f;
};

// Slices from the audio thread to one reader (the editor's timer), without locks or
// allocation: a fixed ring that drops new slices while it is full (nobody reading).
class MeterFeed
{
public:
    static constexpr int capacity = 2048;
    // About 4 ms a slice: finer than a view's pixel, coarse enough to cost nothing.
    static constexpr double sliceSeconds = 0.004;

    // The audio thread.
    void push (const MeterSlice& slice) noexcept
    {
        const auto scope = fifo.write (1);

        if (scope.blockSize1 > 0)
            slices[static_cast<size_t> (scope.startIndex1)] = slice;
    }

    // The reader: up to maxSlices of the oldest unread slices into dest; how many.
    int pull (MeterSlice* dest, int maxSlices) noexcept
    {
        const auto scope = fifo.read (juce::jmin (maxSlices, fifo.getNumReady()));
        int n = 0;

        for (int i = 0; i < scope.blockSize1; ++i)
            dest[n++] = slices[static_cast<size_t> (scope.startIndex1 + i)];
        for (int i = 0; i < scope.blockSize2; ++i)
            dest[n++] = slices[static_cast<size_t> (scope.startIndex2 + i)];

        return n;
    }

    // The reader: forgets what waited while nobody read (a newly opened view).
    void discardAll() noexcept { fifo.read (fifo.getNumReady()); }

    // Views say while they read, so that with none open the audio thread measures
    // nothing and plays each block whole.
    void attachReader() noexcept { readers.fetch_add (1, std::memory_order_relaxed); }
    void detachReader() noexcept { readers.fetch_sub (1, std::memory_order_relaxed); }
    bool hasReader() const noexcept { return readers.load (std::memory_order_relaxed) > 0; }

private:
    std::atomic<int> readers{ 0 };
    juce::AbstractFifo fifo{ capacity };
    std::array<MeterSlice, capacity> slices{};
};
} // namespace corvane::studio
