#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

namespace corvane::lv2
{
// The framework's message loop on a thread of its own, shared by every instance
// in the process: an LV2 host calls a plug-in only from its own threads, while
// the processor's timers and asynchronous updates need a loop to run on. While
// an editor is open the host's UI thread runs the loop instead (the framework's
// windows belong to the thread that made them), and this thread stands aside.
class MessageThread : private juce::Thread
{
public:
    MessageThread() : juce::Thread ("Corvane LV2 messages")
    {
        startThread();
        started.wait (10000);
    }

    ~MessageThread() override { stopThread (10000); }

    // The calling thread becomes the message thread until resume(); calls nest.
    void pause()
    {
        if (paused++ == 0)
        {
            // A signal left from an earlier pause says nothing about now; the thread
            // signals again at least every 100 ms while it stands aside.
            standingAside.reset();
            standingAside.wait (10000);
        }

        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }

    void resume()
    {
        if (--paused == 0)
            notify();
    }

    // Runs the loop on the calling thread (the one that paused this) for a moment.
    static void dispatchPendingMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (2); }

private:
    void run() override
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        started.signal();

        while (!threadShouldExit())
        {
            if (paused.load() > 0)
            {
                standingAside.signal();
                wait (100);

                if (paused.load() == 0)
                    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

                continue;
            }

            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }
    }

    juce::WaitableEvent started, standingAside;
    std::atomic<int> paused{ 0 };

    JUCE_DECLARE_NON_COPYABLE (MessageThread)
};
} // namespace corvane::lv2
