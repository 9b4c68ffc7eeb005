#pragma once

#include <juce_events/juce_events.h>

namespace corvane::lv2
{
// The framework's message loop on a thread of its own, shared by every instance
// in the process: an LV2 host calls a plug-in only from its own threads, while
// the processor's timers and asynchronous updates need a loop to run on.
class MessageThread : private juce::Thread
{
public:
    MessageThread() : juce::Thread ("Corvane LV2 messages")
    {
        startThread();
        started.wait (10000);
    }

    ~MessageThread() override
    {
        juce::MessageManager::getInstance()->stopDispatchLoop();
        stopThread (10000);
    }

private:
    void run() override
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        started.signal();
        juce::MessageManager::getInstance()->runDispatchLoop();
    }

    juce::WaitableEvent started;

    JUCE_DECLARE_NON_COPYABLE (MessageThread)
};
} // namespace corvane::lv2
