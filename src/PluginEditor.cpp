#include "PluginEditor.h"

CorvaneAudioProcessorEditor::CorvaneAudioProcessorEditor (CorvaneAudioProcessor& p) : AudioProcessorEditor (&p), audioProcessor (p)
{
    setSize (800, 400);
}

CorvaneAudioProcessorEditor::~CorvaneAudioProcessorEditor() = default;

void CorvaneAudioProcessorEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }

void CorvaneAudioProcessorEditor::resized() {}
