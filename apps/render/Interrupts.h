#pragma once

#include "PendingFile.h"

#include <juce_core/juce_core.h>

#include <memory>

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

// Audio goes out in large writes: with the framework's 16 KB, a long render
// spends much of its time in write calls.
constexpr size_t fileBufferSize = 1 << 20;

// Registers file and opens it for writing, as one step (a files::CreateTemporary
// for files::PendingFile); stream is null when it cannot be opened or the run is
// being interrupted. The file stays registered until what this returns goes. A
// buffer size of 0 sends every write to the system at once.
std::unique_ptr<files::Registration> createFile (const juce::File& file, std::unique_ptr<juce::FileOutputStream>& stream,
                                                 size_t bufferSize = fileBufferSize);

// A folder the run made for an output: removed on an interrupt if it is empty then.
void noteFolderMade (const juce::File& folder);
} // namespace corvane::render::interrupts
