#pragma once

#include <juce_core/juce_core.h>

// Identifiers address the parameters everywhere (host, saved state, editor);
// names are what the host displays.
extern const juce::String punchID;
extern const juce::String punchName;
extern const juce::String speedID;
extern const juce::String speedName;
extern const juce::String releaseID;
extern const juce::String releaseName;
extern const juce::String inputID;
extern const juce::String inputName;
extern const juce::String outputID;
extern const juce::String outputName;
