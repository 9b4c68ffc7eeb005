#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

// Every file the tools write appears under its name only once it is whole: it is
// written to a hidden temporary beside the target, flushed and checked, then
// renamed over the target. A failure leaves the target as it was and removes the
// temporary, so a failed run never costs the file that was there before.
namespace corvane::files
{
class PendingFile
{
public:
    explicit PendingFile (const juce::File& target) : temporary (target, juce::TemporaryFile::useHiddenFile) {}

    // The temporary's stream, or nullptr when it cannot be created.
    std::unique_ptr<juce::FileOutputStream> open() const;

    // Renames the temporary over the target; false if that fails.
    bool commit() const { return temporary.overwriteTargetFileWithTemporary(); }

    const juce::File& temporaryFile() const { return temporary.getFile(); }

private:
    juce::TemporaryFile temporary;
};

// Writes target whole through write(stream), which returns false on failure. On
// failure returns the reason ("cannot write FILE: ...").
juce::Result writeWhole (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write);

// An output stream that forwards to another without owning it, for writers that
// take ownership of their stream (the framework's audio and image writers): the
// real stream outlives them and can be flushed and checked afterwards.
class BorrowedStream final : public juce::OutputStream
{
public:
    explicit BorrowedStream (juce::OutputStream& stream) : target (stream) {}

    void flush() override { target.flush(); }
    bool setPosition (juce::int64 position) override { return target.setPosition (position); }
    juce::int64 getPosition() override { return target.getPosition(); }
    bool write (const void* data, size_t numBytes) override { return target.write (data, numBytes); }

private:
    juce::OutputStream& target;
};
} // namespace corvane::files
