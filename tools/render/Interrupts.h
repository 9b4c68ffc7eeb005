#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <utility>

// Ctrl-C (SIGINT), SIGTERM and SIGHUP during a render: every temporary file the
// run is writing is removed, with the folders made for them that are left empty,
// finished outputs stay, one line goes to stderr and the process exits with
// 128 + the signal's number.
//
// The signals are blocked in every thread and taken by one thread of their own
// (sigwait), which does the cleaning under the registry's lock. Creating a
// temporary file and registering it is one step under that lock, so no file can
// appear after the cleaning, whichever worker thread is about to create one.
namespace corvane::render::interrupts
{
// First thing in main(), before any other thread starts. Without it (the tests
// calling the renderer in-process) the registry is kept but nothing watches.
void install();

// A registered temporary file: created by createFile(), forgotten when this goes
// (after the file has been renamed into place or deleted).
class Registration
{
public:
    Registration() = default;
    ~Registration();
    Registration (Registration&& other) noexcept : key (std::exchange (other.key, 0)) {}
    Registration& operator= (Registration&& other) noexcept;
    Registration (const Registration&) = delete;
    Registration& operator= (const Registration&) = delete;

private:
    friend Registration createFile (const juce::File&, std::unique_ptr<juce::FileOutputStream>&);
    explicit Registration (juce::uint64 k) : key (k) {}
    juce::uint64 key = 0;
};

// Registers file and opens it for writing, as one step; stream is null when it
// cannot be opened (or the run is being interrupted).
Registration createFile (const juce::File& file, std::unique_ptr<juce::FileOutputStream>& stream);

// A folder the run made for an output: removed on an interrupt if it is empty then.
void noteFolderMade (const juce::File& folder);
} // namespace corvane::render::interrupts
