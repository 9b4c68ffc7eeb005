/*
 * Writes a file through a hidden temporary beside its target and renames it into place only after
 * writing, flushing and a status check all succeed. open() hands out a stream to the temporary;
 * writeWhole runs the whole sequence and reports any failure as a message that names the target.
 */
#include "PendingFile.h"

namespace corvane::files
{
std::unique_ptr<juce::FileOutputStream> PendingFile::open() const
{
    auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
    // A stream that failed to open is dropped here, so callers test only for nullptr.
    return stream->openedOk() ? std::move (stream) : nullptr;
}

juce::Result writeWhole (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
{
    const PendingFile pending (target);
    const auto failure = [&target] (const juce::String& reason)
    { return juce::Result::fail ("cannot write " + target.getFullPathName() + (reason.isEmpty() ? "" : ": " + reason)); };

    {
        // The stream lives in its own block so it is closed before commit() renames the temporary.
        juce::FileOutputStream stream (pending.temporaryFile());
        if (stream.failedToOpen())
            return failure (stream.getStatus().getErrorMessage());

        const bool written = write (stream);
        // Flushing first makes buffered write errors show up in the status checked next.
        stream.flush();
        if (!stream.getStatus().wasOk())
            return failure (stream.getStatus().getErrorMessage());
        if (!written)
            return failure ({});
    }

    return pending.commit() ? juce::Result::ok() : failure ("cannot rename the finished file into place");
}
} // namespace corvane::files
