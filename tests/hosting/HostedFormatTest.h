#pragma once

#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace hosting
{
// A format with a channel layout, mono or stereo on both sides, of one of the plug-ins.
struct FormatCase
{
    Format format;
    int numChannels;
    Product product = Product::corvane;
};

// Names the case in test listings (the default would dump its bytes, padding included).
inline void PrintTo (const FormatCase& c, std::ostream* out)
{
    *out << (c.product == Product::studio ? "Corvane Studio " : "") << formatName (c.format) << (c.numChannels == 1 ? " mono" : " stereo");
}

inline std::string formatCaseName (const testing::TestParamInfo<FormatCase>& info)
{
    return std::string (info.param.product == Product::studio ? "Studio_" : "") + formatName (info.param.format) +
           (info.param.numChannels == 1 ? "_Mono" : "_Stereo");
}

// Base of the tests parameterised over plug-in formats and channel counts: a
// format this build did not make is skipped, not failed. Case needs `format`
// and `numChannels`.
template <typename Case>
class HostedFormatTest : public testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        if (artefactFor (this->GetParam().format, productOf (this->GetParam())) == juce::File())
            GTEST_SKIP() << formatName (this->GetParam().format) << " is not built in this configuration";
    }

    template <typename C>
    static Product productOf (const C& c)
    {
        if constexpr (std::is_same_v<C, FormatCase>)
            return c.product;
        else
            return Product::corvane;
    }

    juce::AudioChannelSet layout() const
    {
        return this->GetParam().numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    }
};
// A test on one format and layout that loads the built plug-in, prepared for the
// given rate and block size; null (with the test failed) when that does not work.
class HostedInstanceTest : public HostedFormatTest<FormatCase>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> loadPrepared (double sampleRate, int blockSize)
    {
        juce::String error;
        auto instance = host.load (GetParam().format, sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;

        if (instance != nullptr && !prepare (*instance, layout(), sampleRate, blockSize))
        {
            ADD_FAILURE() << "layout refused";
            return nullptr;
        }

        return instance;
    }

    PluginHost host{ GetParam().product };
};
} // namespace hosting
