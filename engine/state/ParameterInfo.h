#pragma once

#include <cstddef>

namespace corvane
{
// Everything there is to know about one parameter: each plug-in builds its
// parameters from a table of these rows, and the ramps, the editor, the tools and
// the tests read them there rather than keep copies.
struct ParameterInfo
{
    const char* id;
    const char* name;
    float minimum, maximum, interval, skew;
    float defaultValue;
    const char* unit; // as the editor and the tools show it after a value
    const char* help; // what the control does, for screen readers and tooltips
};

// A value of a parameter with a name of its own: a switch's positions, a filter's
// "Off". Hosts list them (LV2 scale points) and the editor and the tools show and
// accept the name in place of the number.
struct ValueLabel
{
    float value;
    const char* label;
};

// A parameter's named values (none for most).
struct ValueLabels
{
    const ValueLabel* labels = nullptr;
    std::size_t count = 0;

    const ValueLabel* begin() const noexcept { return labels; }
    const ValueLabel* end() const noexcept { return labels + count; }
};
} // namespace corvane
