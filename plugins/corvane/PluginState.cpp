/*
 * Saves and restores the parameters as the value tree state's XML, inside JUCE's binary wrapper.
 * restoreState collects each parameter's current raw value and passes these, the block and the
 * state format to restorableTree. Only a valid tree replaces the state.
 */
#include "PluginProcessor.h"
#include "RestoreRules.h"
#include "StateBlock.h"

void CorvaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = valueTreeState.copyState();

    // If the tree yields no XML, destData is left as it was.
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

// A refused block is ignored as a whole, silently: hosts hand over whatever they kept.
void CorvaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes) { restoreState (data, sizeInBytes); }

bool CorvaneAudioProcessor::restoreState (const void* data, int sizeInBytes)
{
    std::vector<corvane::state::CurrentValue> parameters;

    for (const auto& info : corvane::parameterTable)
        parameters.push_back ({ info.id, valueTreeState.getRawParameterValue (info.id)->load() });

    const auto tree = corvane::state::restorableTree (data, sizeInBytes, corvane::state::corvaneFormat, parameters);

    if (!tree.isValid())
        return false;

    // Replacing the state moves the parameters to the tree's values, which reach the signal path
    // through parameterChanged.
    valueTreeState.replaceState (tree);
    return true;
}
