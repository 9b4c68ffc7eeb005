#include "ParameterTree.h"

#include "ParameterText.h"
#include "RestoreRules.h"
#include "StateBlock.h"

#include <algorithm>
#include <numeric>

namespace corvane::state
{
namespace
{
const juce::Identifier nodeType{ "PARAM" };
const juce::Identifier idProperty{ "id" };
const juce::Identifier valueProperty{ "value" };

} // namespace

ParameterTree::ParameterTree (const ParameterInfo* rows, size_t count, const StateFormat& stateFormat, LabelsOf labels) :
    format (stateFormat), labelsOf (labels)
{
    for (size_t i = 0; i < count; ++i)
    {
        const auto& row = rows[i];
        Slot slot{ &row, { row.minimum, row.maximum, row.interval, row.skew }, row.defaultValue, 0.0f, true, true, {} };
        // The container takes its first value from the range without snapping it.
        slot.unnormalised = slot.range.convertFrom0to1 (toNormalised (slot, row.defaultValue));
        slots.push_back (std::move (slot));
    }

    byIdentifier.resize (slots.size());
    std::iota (byIdentifier.begin(), byIdentifier.end(), size_t{ 0 });
    std::sort (byIdentifier.begin(), byIdentifier.end(),
               [this] (size_t a, size_t b) { return juce::String (slots[a].info->id) < juce::StringRef (slots[b].info->id); });

    state = juce::ValueTree (juce::Identifier (format.rootType));
    stampVersion();
    connectToNodes();
}

// A versioned tree is saved at this version, whichever it was restored from.
void ParameterTree::stampVersion()
{
    if (format.version > 0)
        state.setProperty (versionAttribute, format.version, nullptr);
}

size_t ParameterTree::indexOf (const juce::String& id) const noexcept
{
    for (size_t i = 0; i < slots.size(); ++i)
        if (id == slots[i].info->id)
            return i;

    return slots.size();
}

float ParameterTree::toNormalised (const Slot& slot, float plainValue) const noexcept
{
    return slot.range.convertTo0to1 (slot.range.snapToLegalValue (plainValue));
}

float ParameterTree::fromNormalised (const Slot& slot, float normalised) const noexcept
{
    return slot.range.snapToLegalValue (slot.range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));
}

// The parameter takes the value, then tells the container, which reads it back
// through the range and passes it on when it differs (always, the first time).
void ParameterTree::setNormalised (Slot& slot, float normalised)
{
    slot.plain = fromNormalised (slot, normalised);
    const float passedOn = fromNormalised (slot, toNormalised (slot, slot.plain));

    if (passedOn == slot.unnormalised && !slot.listenersNeedCalling)
        return;

    slot.unnormalised = passedOn;

    if (onChange)
        onChange (static_cast<size_t> (&slot - slots.data()), passedOn);

    slot.listenersNeedCalling = false;
    slot.needsUpdate = true;
}

void ParameterTree::setFromHost (size_t index, float plainValue)
{
    auto& slot = slots[index];
    setNormalised (slot, toNormalised (slot, plainValue));
}

juce::String ParameterTree::text (size_t index) const
{
    const auto& slot = slots[index];
    return valueText (*slot.info, labelsOf != nullptr ? labelsOf (index) : ValueLabels{},
                      fromNormalised (slot, toNormalised (slot, slot.plain)));
}

// A node becomes the parameter's, which takes the node's value (its default when
// the node has none) unless it holds that already.
void ParameterTree::setFromNode (Slot& slot, const juce::ValueTree& node)
{
    slot.node = node;
    const auto defaultValue = fromNormalised (slot, toNormalised (slot, slot.info->defaultValue));
    const auto value = static_cast<float> (node.getProperty (valueProperty, static_cast<double> (defaultValue)));

    if (value != slot.unnormalised)
        setNormalised (slot, toNormalised (slot, value));
}

// Each node naming a parameter, whatever its type, connects in turn, so the last
// one wins; a parameter no node names gets a node of its own, without a value.
void ParameterTree::connectToNodes()
{
    for (auto& slot : slots)
        slot.node = {};

    for (const auto& child : state)
        if (const auto index = indexOf (child[idProperty].toString()); index < slots.size())
            setFromNode (slots[index], child);

    for (const auto index : byIdentifier)
    {
        auto& slot = slots[index];

        if (slot.node.isValid())
            continue;

        juce::ValueTree node{ nodeType };
        node.setProperty (idProperty, juce::String (slot.info->id), nullptr);
        state.appendChild (node, nullptr);
        setFromNode (slot, node);
    }

    flush();
}

void ParameterTree::flush()
{
    for (const auto index : byIdentifier)
    {
        auto& slot = slots[index];

        if (!std::exchange (slot.needsUpdate, false))
            continue;

        const auto* value = slot.node.getPropertyPointer (valueProperty);

        if (value == nullptr || static_cast<float> (*value) != slot.unnormalised)
            slot.node.setProperty (valueProperty, static_cast<double> (slot.unnormalised), nullptr);
    }
}

void ParameterTree::save (juce::MemoryBlock& destData)
{
    flush();

    if (const auto xml = state.createXml())
        writeBlock (*xml, destData);
}

bool ParameterTree::restore (const void* data, int sizeInBytes)
{
    std::vector<CurrentValue> current;

    for (const auto& slot : slots)
        current.push_back ({ slot.info->id, slot.unnormalised });

    auto tree = restorableTree (data, sizeInBytes, format, current);

    if (!tree.isValid())
        return false;

    state = tree;
    stampVersion();
    connectToNodes();
    return true;
}
} // namespace corvane::state
