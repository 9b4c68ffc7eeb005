#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace ramps
{
// The framework's notion of "the same target" (JUCE 8 semantics, spelled out so
// that every framework version retargets identically).
inline bool sameTarget (float a, float b) noexcept
{
    if (!(std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const float difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min() ||
           difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}

// Starts a full-length ramp from the current value towards target, even when the
// target equals the present one (the framework would skip that call). With no ramp
// length the value jumps, as the framework does.
inline void restart (juce::SmoothedValue<float>& ramp, float target) noexcept
{
    ramp.setTargetValue (target + 1.0f); // a different target first, so the next call is never skipped
    ramp.setTargetValue (target);
}

// setTargetValue with the framework's rules: a target equal to the present one is
// ignored, any other restarts the ramp from where it stands.
inline void setTarget (juce::SmoothedValue<float>& ramp, float target) noexcept
{
    if (!sameTarget (target, ramp.getTargetValue()))
        restart (ramp, target);
}

// Hands a ramp target from whichever thread changes a parameter to the audio
// thread, lock-free. Each accepted retarget bumps a generation; the audio thread
// restarts its ramp once per new generation, which is exactly what applying the
// retargets one by one between two blocks would have produced.
class TargetMailbox
{
public:
    explicit TargetMailbox (float initialTarget) noexcept : packed (pack (initialTarget, 0)) {}

    // Any thread. Returns true when the value differs from the last posted target.
    bool post (float value) noexcept
    {
        auto current = packed.load (std::memory_order_acquire);

        for (;;)
        {
            if (sameTarget (value, targetOf (current)))
                return false;

            if (packed.compare_exchange_weak (current, pack (value, generationOf (current) + 1u), std::memory_order_acq_rel,
                                              std::memory_order_acquire))
                return true;
        }
    }

    // Audio thread. True (with the newest target) when a retarget was posted since the last call.
    bool collect (float& target) noexcept
    {
        const auto current = packed.load (std::memory_order_acquire);

        if (generationOf (current) == seenGeneration)
            return false;

        seenGeneration = generationOf (current);
        target = targetOf (current);
        return true;
    }

    // While the audio thread is stopped: the ramp now stands at target, nothing pending.
    void reset (float target) noexcept
    {
        const auto generation = generationOf (packed.load (std::memory_order_acquire));
        seenGeneration = generation;
        packed.store (pack (target, generation), std::memory_order_release);
    }

private:
    static std::uint64_t pack (float target, std::uint32_t generation) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &target, sizeof (bits));
        return (std::uint64_t{ generation } << 32) | bits;
    }

    static float targetOf (std::uint64_t word) noexcept
    {
        const auto bits = static_cast<std::uint32_t> (word & 0xffffffffu);
        float target;
        std::memcpy (&target, &bits, sizeof (target));
        return target;
    }

    static std::uint32_t generationOf (std::uint64_t word) noexcept { return static_cast<std::uint32_t> (word >> 32); }

    std::atomic<std::uint64_t> packed;
    std::uint32_t seenGeneration = 0; // audio thread only
};
} // namespace ramps
