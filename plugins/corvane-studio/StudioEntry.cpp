// The plug-in's entry for the framework's format wrappers and our LV2 wrapper. Only
// the plug-in's own binaries have it; in-process programs make the processor directly.
#include "StudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new StudioAudioProcessor(); }
