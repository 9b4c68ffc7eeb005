#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <mutex>
#include <vector>

// What a host learns of a processor's parameter edits, in order: gesture starts,
// value changes and gesture ends, from whatever thread they come. Works on the
// processor itself and on a hosted instance, whose parameters report the plug-in's
// beginEdit, performEdit and endEdit.
class GestureLog : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureLog (juce::AudioProcessor& processorToWatch) : processor (processorToWatch)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~GestureLog() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    enum class Kind
    {
        begin,
        value,
        end
    };
    struct Event
    {
        int parameter;
        Kind kind;
    };

    std::vector<Event> events() const
    {
        const std::scoped_lock lock (mutex);
        return log;
    }

    void clear()
    {
        const std::scoped_lock lock (mutex);
        log.clear();
    }

    // Holds when the edits of `parameter` reached the host as `editGestures`
    // gestures that each carry at least one value, every value inside one, with
    // no gesture nested or left open and no other parameter reported at all.
    // Gestures without a value are allowed: a click that moves nothing is a touch.
    testing::AssertionResult showsEdits (int parameter, int editGestures) const
    {
        bool open = false, openHasValue = false;
        int withValues = 0;

        for (const auto& event : events())
        {
            if (event.parameter != parameter)
                return testing::AssertionFailure() << "parameter " << event.parameter << " was reported too; " << describe();

            if (event.kind == Kind::begin && open)
                return testing::AssertionFailure() << "a gesture began inside another; " << describe();
            if (event.kind == Kind::end && !open)
                return testing::AssertionFailure() << "a gesture ended that had not begun; " << describe();
            if (event.kind == Kind::value && !open)
                return testing::AssertionFailure() << "a value came outside a gesture; " << describe();

            if (event.kind == Kind::value)
                openHasValue = true;
            if (event.kind == Kind::end && openHasValue)
                ++withValues;

            open = event.kind != Kind::end;
            openHasValue = open && openHasValue;
        }

        if (open)
            return testing::AssertionFailure() << "a gesture was left open; " << describe();
        if (withValues != editGestures)
            return testing::AssertionFailure() << withValues << " gestures with values, expected " << editGestures << "; " << describe();
        return testing::AssertionSuccess();
    }

    // Counts the events of one kind.
    int count (Kind kind) const
    {
        int n = 0;
        for (const auto& event : events())
            n += event.kind == kind ? 1 : 0;
        return n;
    }

    // The events as text, runs of values shown once: "0 begin, 0 value, 0 end".
    std::string describe() const
    {
        std::string text;
        const Event* previous = nullptr;
        const auto all = events();

        for (const auto& event : all)
        {
            if (previous != nullptr && event.kind == Kind::value && previous->kind == Kind::value && previous->parameter == event.parameter)
                continue;
            text += (text.empty() ? "" : ", ") + std::to_string (event.parameter) +
                    (event.kind == Kind::begin   ? " begin"
                     : event.kind == Kind::value ? " value"
                                                 : " end");
            previous = &event;
        }

        return text.empty() ? "nothing reported" : text;
    }

private:
    void parameterValueChanged (int index, float) override { add ({ index, Kind::value }); }
    void parameterGestureChanged (int index, bool starting) override { add ({ index, starting ? Kind::begin : Kind::end }); }

    void add (Event event)
    {
        const std::scoped_lock lock (mutex);
        log.push_back (event);
    }

    juce::AudioProcessor& processor;
    mutable std::mutex mutex;
    std::vector<Event> log;
};
