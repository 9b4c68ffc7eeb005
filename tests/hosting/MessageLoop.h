#pragma once

#include <juce_events/juce_events.h>

namespace hosting
{
// Pumps the message loop for a while, so that timers and async updates run.
inline void runMessageLoop (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }
} // namespace hosting
