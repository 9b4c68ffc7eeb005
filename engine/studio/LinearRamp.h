#pragma once

#include <algorithm>

// A value that glides to each new target in a straight line, one step per sample,
// and lands on the target exactly, so that a control at rest (0 %, 0 dB) gives
// exactly the neutral number and the stages it drives can stand aside. A new target
// starts a full-length glide from wherever the value stands.
namespace corvane::studio
{
class LinearRamp
{
public:
    void setLength (int samples) noexcept { length = std::max (0, samples); }

    // Stands at value at once, nothing pending.
    void jumpTo (float value) noexcept
    {
        current = target = value;
        remaining = 0;
    }

    void setTarget (float value) noexcept
    {
        if (value == target)
            return;

        target = value;
        if (length == 0)
        {
            jumpTo (value);
            return;
        }
        remaining = length;
        step = (target - current) / static_cast<float> (length);
    }

    float getTarget() const noexcept { return target; }
    float getCurrent() const noexcept { return current; }
    bool isSettled() const noexcept { return remaining == 0; }
    int stepsLeft() const noexcept { return remaining; }
    bool isSettledAt (float value) const noexcept { return remaining == 0 && current == value; }

    float next() noexcept
    {
        if (remaining > 0)
            current = --remaining > 0 ? current + step : target;
        return current;
    }

    // Moves on count samples, as count calls of next() would.
    void advance (int count) noexcept
    {
        for (int i = 0; i < count && remaining > 0; ++i)
            next();
    }

    // The next count values into out.
    void fill (float* out, int count) noexcept
    {
        int i = 0;
        for (; i < count && remaining > 0; ++i)
            out[i] = next();
        std::fill (out + i, out + count, current);
    }

private:
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int remaining = 0, length = 0;
};
} // namespace corvane::studio
