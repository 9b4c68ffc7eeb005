// The Windows VST3's editor at a host's content scale, read back from the screen:
// the framework's host passes setScaleFactor on as the view's content scale, and the
// plug-in must follow it rather than the monitor's (96 dpi here): 1600 × 800 showing
// the skin pixel for pixel at 2, 800 × 400 showing it halved at 1, as on Linux
// (tests/hosting/HostedScaleTests.cpp). Wine draws on the X display and GDI's screen
// reads it back, once the window was exposed again (Wine 8.0 never shows the
// framework's own repaints, see EditorWindow::exposeAgain). The display must be
// larger than 1600 × 800 (see CMakeLists.txt).
#include "EditorAtScale.h"
#include "WindowsVst3.h"

#include <gtest/gtest.h>

#include <iostream>

namespace
{
class WindowsVst3Editor : public testing::TestWithParam<float>
{
};

TEST_P (WindowsVst3Editor, AtTheHostsContentScaleShowsTheSkinPixelForPixel)
{
    const float scale = GetParam();
    windowshost::Host host;
    auto plugin = host.load (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (windowshost::prepare (*plugin, juce::AudioChannelSet::stereo(), 44100.0, 512));

    const auto match = hosting::showEditorAtScale (*plugin, scale, 0);
    ASSERT_TRUE (match.has_value());
    EXPECT_EQ (match->off, 0) << *match;
    EXPECT_LT (match->meanError, 0.01) << *match;
    std::cout << "at " << scale << ": " << *match << std::endl; // the figures, for the log
}

std::string scaleName (const testing::TestParamInfo<float>& info)
{
    return "Times" + std::to_string (juce::roundToInt (info.param * 100.0f));
}

INSTANTIATE_TEST_SUITE_P (ContentScales, WindowsVst3Editor, testing::Values (1.0f, 2.0f), scaleName);
} // namespace
