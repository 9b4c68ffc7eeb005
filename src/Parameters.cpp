/*
 * Defines the five parameters' identifiers and display names, which the header declares.
 */
#include "Parameters.h"

const juce::String punchID = "punch";
const juce::String punchName = "Punch";
const juce::String speedID = "speed";
const juce::String speedName = "Speed";
const juce::String releaseID = "release";
const juce::String releaseName = "Release";
const juce::String inputID = "input";
const juce::String inputName = "Input";
const juce::String outputID = "output";
const juce::String outputName = "Output";
