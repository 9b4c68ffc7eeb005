#pragma once

#include "StateFormat.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

// What a restore does to a parsed tree before it becomes the parameters' state,
// and which trees it takes: the same rules for a plug-in's processor and for its
// GUI-free twin (ParameterTree).
namespace corvane::state
{
// A parameter as the restore sees it: its identifier and its value now.
struct CurrentValue
{
    juce::String id;
    float value;
};

// Fixes the places where the parameter container would not do what a restore
// must (over-long exponents, "nan", parameters no node names; see the source).
// `parameters` lists every parameter of the plug-in.
void prepareRestoredTree (juce::ValueTree& tree, const std::vector<CurrentValue>& parameters);

// Whether a prepared tree may become the state: no node with two properties of one
// name, and no more markup than a restore accepts once it is written out.
bool isRestorable (const juce::ValueTree& root);

// A saved-state block of a plug-in whose saved tree is `format`, as the tree a
// restore makes its state: read (readBlock), prepared and checked as above. An
// invalid tree when the block is refused.
juce::ValueTree restorableTree (const void* data, int sizeInBytes, const StateFormat& format, const std::vector<CurrentValue>& parameters);
} // namespace corvane::state
