#pragma once

#include <lv2/core/lv2.h>

namespace juce
{
class AudioProcessor;
}

#include <cstddef>
#include <optional>

namespace corvane::lv2
{
// For the UI, on its own thread, through the host's instance-access feature: the
// value the plug-in plays for a parameter while the host's port has stayed at
// portValue since the plug-in last took it, when the two differ. That happens
// after a restore has set the parameter (a session saved before the plug-in had
// control ports holds no port values), and the UI then tells the host.
std::optional<float> valueHeldAgainstPort (LV2_Handle instance, std::size_t parameter, float portValue);

// For the UI, before it makes its editor: what the editor shows of the audio (a
// view, meters) comes from the plug-in instance the host plays, as the UI's own
// processor plays nothing.
void showPlayingInstance (LV2_Handle instance, juce::AudioProcessor& uiProcessor);
} // namespace corvane::lv2
