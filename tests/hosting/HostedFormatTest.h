#pragma once

#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace hosting
{
// Base of the tests parameterised over plug-in formats and channel counts: a
// format this build did not make is skipped, not failed. Case needs `format`
// and `numChannels`.
template <typename Case>
class HostedFormatTest : public testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        if (artefactFor (this->GetParam().format) == juce::File())
            GTEST_SKIP() << formatName (this->GetParam().format) << " is not built in this configuration";
    }

    juce::AudioChannelSet layout() const
    {
        return this->GetParam().numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    }
};
} // namespace hosting
