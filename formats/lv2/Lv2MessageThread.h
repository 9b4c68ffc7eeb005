#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

// The framework's own non-blocking look at its queue (the loop it runs is built
// on it); its namespace moved in JUCE 8.
#if JUCE_MAJOR_VERSION >= 8
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
namespace corvane::lv2::framework
{
using juce::detail::dispatchNextMessageOnSystemQueue;
}
#else
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
namespace corvane::lv2::framework
{
using juce::dispatchNextMessageOnSystemQueue;
}
#endif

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
            // signals again at least every 100 ms while it stands aside. Two threads
            // must never run the loop at once, so this waits for as long as it takes.
            standingAside.reset();

            while (!standingAside.wait (1000))
                if (!isThreadRunning())
                    break;
        }

        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }

    void resume()
    {
        if (--paused == 0)
            notify();
    }

    // Handles what is waiting in the loop on the calling thread (the one that paused
    // this), and returns at once when nothing is: a host calls this often, from its
    // own GUI thread. A bounded number, so that a busy loop cannot hold the host.
    static void dispatchPendingMessages()
    {
        for (int i = 0; i < 64; ++i)
            if (!framework::dispatchNextMessageOnSystemQueue (true))
                return;
    }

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
