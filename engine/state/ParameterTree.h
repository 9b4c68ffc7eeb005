#pragma once

#include "ParameterInfo.h"
#include "StateBlock.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

namespace corvane::state
{
// A plug-in's parameters and the tree its saved state is written from, kept as the
// plug-in's parameter container keeps them, without the plug-in: what the
// renderer and the tests set, restore and save comes out as the plug-in's would,
// value for value and byte for byte, with no GUI code behind it.
//
// The container's rules it follows: a value set from a host is snapped to its
// step through the normalised range, both ways, as the parameter and the container
// each do; a restore connects each parameter to the last node naming it and sets it
// from that node's value; a save first writes back into the tree each value that
// changed since the last save and differs from its node's. It runs on one thread,
// like a plug-in between host calls, with no message loop (whose timer would only
// write the same values back earlier).
class ParameterTree
{
public:
    // A parameter's named values, by its index.
    using LabelsOf = ValueLabels (*) (size_t index);

    // rows: the plug-in's parameter table, in the host's order; format: its saved
    // tree's; labelsOf: the values with names, shown by name as the plug-in shows them.
    ParameterTree (const ParameterInfo* rows, size_t count, const StateFormat& format = corvaneFormat, LabelsOf labelsOf = nullptr);

    size_t size() const noexcept { return slots.size(); }
    const ParameterInfo& info (size_t index) const noexcept { return *slots[index].info; }
    // The value the plug-in's signal path is given.
    float get (size_t index) const noexcept { return slots[index].unnormalised; }
    // The index of the parameter with this identifier, or size().
    size_t indexOf (const juce::String& id) const noexcept;

    // A plain value from a host, through the parameter's normalised range.
    void setFromHost (size_t index, float plainValue);
    // The value as a host reads and sets it, from 0 to 1.
    float normalised (size_t index) const noexcept { return toNormalised (slots[index], slots[index].plain); }
    void setNormalisedFromHost (size_t index, float value) { setNormalised (slots[index], value); }
    // The value as the host shows it ("50.00", "120", "Off").
    juce::String text (size_t index) const;

    // The saved-state block, as the plug-in writes it.
    void save (juce::MemoryBlock& destData);
    // Restores a saved-state block as the plug-in does; false (and nothing changed)
    // when the plug-in would ignore it.
    bool restore (const void* data, int sizeInBytes);

    // Called after a parameter's value changed, with its index and new value.
    std::function<void (size_t, float)> onChange;

private:
    struct Slot
    {
        const ParameterInfo* info;
        juce::NormalisableRange<float> range;
        float plain;        // what the parameter holds
        float unnormalised; // what the container hands on
        bool needsUpdate = true, listenersNeedCalling = true;
        juce::ValueTree node;
    };

    float toNormalised (const Slot& slot, float plainValue) const noexcept;
    float fromNormalised (const Slot& slot, float normalised) const noexcept;
    void setNormalised (Slot& slot, float normalised);
    void setFromNode (Slot& slot, const juce::ValueTree& node);
    void connectToNodes();
    void flush();
    void stampVersion();

    std::vector<Slot> slots;
    std::vector<size_t> byIdentifier; // slot indices in the container's identifier order
    StateFormat format;
    LabelsOf labelsOf;
    juce::ValueTree state;
};
} // namespace corvane::state
