/*
 * Checks the processor's bus-layout rule: the main input and main output buses must both be mono
 * or both be stereo, and in the rows listed, buses after them do not change the answer. The first
 * test asks isBusesLayoutSupported directly for a table of layouts. The second test goes through
 * setBusesLayout and checks the channel counts the processor ends up with after each accepted or
 * refused change.
 */
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;
using Layout = juce::AudioProcessor::BusesLayout;

// Buses are added in list order, so index 0 on each side is the main bus; an empty list leaves
// that side with no bus at all, as the "no input bus" row needs.
Layout layoutOf (std::initializer_list<Set> inputs, std::initializer_list<Set> outputs)
{
    Layout layout;
    layout.inputBuses.addArray (inputs);
    layout.outputBuses.addArray (outputs);
    return layout;
}

// name only labels a failing row in the output; accepted is the answer expected from
// isBusesLayoutSupported.
struct LayoutCase
{
    const char* name;
    Layout layout;
    bool accepted;
};
} // namespace

TEST (Layouts, OnlyMonoToMonoAndStereoToStereoAreAccepted)
{
    // Matching channel counts are not enough: LCR, quadraphonic, surround, ambisonic and discrete
    // sets are all refused, as are a disabled bus and a mismatched main pair.
    const LayoutCase cases[] = {
        { "mono -> mono", layoutOf ({ Set::mono() }, { Set::mono() }), true },
        { "stereo -> stereo", layoutOf ({ Set::stereo() }, { Set::stereo() }), true },
        { "mono -> stereo", layoutOf ({ Set::mono() }, { Set::stereo() }), false },
        { "stereo -> mono", layoutOf ({ Set::stereo() }, { Set::mono() }), false },
        { "disabled -> stereo", layoutOf ({ Set::disabled() }, { Set::stereo() }), false },
        { "no input bus -> stereo", layoutOf ({}, { Set::stereo() }), false },
        { "disabled -> disabled", layoutOf ({ Set::disabled() }, { Set::disabled() }), false },
        { "stereo -> disabled", layoutOf ({ Set::stereo() }, { Set::disabled() }), false },
        { "LCR", layoutOf ({ Set::createLCR() }, { Set::createLCR() }), false },
        { "quadraphonic", layoutOf ({ Set::quadraphonic() }, { Set::quadraphonic() }), false },
        { "5.1", layoutOf ({ Set::create5point1() }, { Set::create5point1() }), false },
        { "7.1", layoutOf ({ Set::create7point1() }, { Set::create7point1() }), false },
        { "first-order ambisonic", layoutOf ({ Set::ambisonic (1) }, { Set::ambisonic (1) }), false },
        { "one discrete channel", layoutOf ({ Set::discreteChannels (1) }, { Set::discreteChannels (1) }), false },
        { "two discrete channels", layoutOf ({ Set::discreteChannels (2) }, { Set::discreteChannels (2) }), false },
        { "left only", layoutOf ({ Set::canonicalChannelSet (1) }, { Set::stereo() }), false },
        { "extra buses, stereo main", layoutOf ({ Set::stereo(), Set::create5point1() }, { Set::stereo(), Set::mono() }), true },
        { "extra buses, mono main", layoutOf ({ Set::mono(), Set::stereo() }, { Set::mono(), Set::quadraphonic() }), true },
        { "extra buses, mismatched main", layoutOf ({ Set::mono(), Set::stereo() }, { Set::stereo(), Set::stereo() }), false },
    };

    // A single instance answers every row; the call only asks and does not apply the layout.
    CorvaneAudioProcessor processor;

    for (const auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (c.layout), c.accepted) << c.name;
}

TEST (Layouts, TheFrameworkAppliesAcceptedLayoutsAndKeepsTheOldOneOnRefusal)
{
    CorvaneAudioProcessor processor;

    // Mono to mono is applied first, so the refusal below has a known layout to keep.
    EXPECT_TRUE (processor.setBusesLayout (layoutOf ({ Set::mono() }, { Set::mono() })));
    EXPECT_EQ (processor.getTotalNumInputChannels(), 1);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 1);

    // Mono to stereo is refused, so setBusesLayout returns false and both counts stay at the 1 set
    // just before.
    EXPECT_FALSE (processor.setBusesLayout (layoutOf ({ Set::mono() }, { Set::stereo() })));
    EXPECT_EQ (processor.getTotalNumInputChannels(), 1);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 1);

    // A stereo layout is still applied after the refusal, which shows that a refusal does not
    // block later changes.
    EXPECT_TRUE (processor.setBusesLayout (layoutOf ({ Set::stereo() }, { Set::stereo() })));
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}
