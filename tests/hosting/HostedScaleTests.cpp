// The built VST3 and LV2 editors at a screen's scale, as the framework's hosts ask
// for it (a VST3 view's content scale factor, an LV2 UI's ui:scaleFactor through its
// options interface), read back from the screen: the host's window grows by the
// scale and the skin fills it as the skin resampled to that size, pixel for pixel
// at 2. Needs a display larger than 1600 × 800 (its own Xvfb, see CMakeLists.txt).
#include "EditorAtScale.h"
#include "HostedFormatTest.h"
#include "support/XErrors.h"

#include <gtest/gtest.h>

using namespace hosting;

namespace
{
struct ScaleCase
{
    Format format;
    float scale;
};

void PrintTo (const ScaleCase& c, std::ostream* out) { *out << formatName (c.format) << " at " << c.scale; }

std::string scaleCaseName (const testing::TestParamInfo<ScaleCase>& info)
{
    return std::string (formatName (info.param.format)) + "_Times" + std::to_string (juce::roundToInt (info.param.scale * 100.0f));
}

class HostedEditorAtScale : public HostedFormatTest<ScaleCase>
{
};

TEST_P (HostedEditorAtScale, TheHostsWindowGrowsByTheScaleAndTheSkinFillsIt)
{
    const auto [format, scale] = GetParam();
    testsupport::installTolerantXErrorHandler();
    PluginHost host;
    juce::String error;
    auto plugin = host.load (format, 44100.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;
    ASSERT_TRUE (prepare (*plugin, juce::AudioChannelSet::stereo(), 44100.0, 512));

    const bool whole = scale == 1.0f || scale == 2.0f;
    const auto match = showEditorAtScale (*plugin, scale, whole ? 0 : 64);
    ASSERT_TRUE (match.has_value());
    EXPECT_EQ (match->off, 0) << *match;
    EXPECT_LT (match->meanError, whole ? 0.01 : 1.0) << *match;
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditorAtScale,
                          testing::Values (ScaleCase{ Format::vst3, 1.0f }, ScaleCase{ Format::vst3, 1.5f },
                                           ScaleCase{ Format::vst3, 2.0f }, ScaleCase{ Format::lv2, 1.0f }, ScaleCase{ Format::lv2, 1.5f },
                                           ScaleCase{ Format::lv2, 2.0f }),
                          scaleCaseName);
} // namespace
