#include "PendingFile.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace corvane::files
{
juce::String quoted (const juce::File& file) { return file.getFullPathName().quoted ('\''); }

PendingFile::PendingFile (const juce::File& target, CreateTemporary createTemporary) :
    create (std::move (createTemporary)), temporary (target, juce::TemporaryFile::useHiddenFile)
{
}

std::unique_ptr<juce::FileOutputStream> PendingFile::open()
{
    std::unique_ptr<juce::FileOutputStream> stream;

    if (create)
        registration = create (temporary.getFile(), stream);
    else
        stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

    return stream;
}

juce::Result PendingFile::commit() const
{
    const auto failure = [this] (const juce::String& reason)
    { return juce::Result::fail ("cannot move the finished file into place as " + quoted (temporary.getTargetFile()) + ": " + reason); };

#if JUCE_WINDOWS
    // A folder in the target's place stays, as rename() leaves it elsewhere: the
    // framework's replace would move it aside (Wine does) or fail without a reason.
    if (temporary.getTargetFile().isDirectory())
        return failure ("a folder is in its place");

    return temporary.overwriteTargetFileWithTemporary() ? juce::Result::ok() : failure ("the file system refused it");
#else
    // What the framework does here, with the reason kept when it fails.
    if (std::rename (temporary.getFile().getFullPathName().toRawUTF8(), temporary.getTargetFile().getFullPathName().toRawUTF8()) == 0)
        return juce::Result::ok();

    const int error = errno;
    return failure (std::system_category().message (error));
#endif
}

bool flushedWhole (juce::FileOutputStream& stream, const WriteAccount& account)
{
    stream.flush();
    const auto& file = stream.getFile();
    return !account.failed && stream.getStatus().wasOk() && !(file.existsAsFile() && file.getSize() < account.end);
}

juce::String writeFailureReason (juce::FileOutputStream& stream)
{
    if (stream.getStatus().failed())
        return stream.getStatus().getErrorMessage();

    // At the end of the file: a writer that failed may have gone back to its header.
    const char probe = 0;
    stream.setPosition (std::max (stream.getFile().getSize(), stream.getPosition()));
    stream.write (&probe, 1);
    stream.flush();

    return stream.getStatus().failed() ? stream.getStatus().getErrorMessage() : juce::String ("the system took only part of the data");
}

juce::Result writeWhole (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write, const CreateTemporary& create)
{
    const auto cannotWrite = [&target] (const juce::String& reason)
    { return juce::Result::fail ("cannot write " + quoted (target) + (reason.isEmpty() ? "" : ": " + reason)); };

    PendingFile pending (target, create);
    auto stream = pending.open();

    if (stream == nullptr || !stream->openedOk())
        return cannotWrite (stream != nullptr ? stream->getStatus().getErrorMessage() : juce::String());

    WriteAccount account;
    const bool written = [&]
    {
        BorrowedStream counted (*stream, &account);
        return write (counted);
    }();

    if (!flushedWhole (*stream, account))
        return cannotWrite (writeFailureReason (*stream));

    if (!written) // the writer's own failure, with no word from the system
        return cannotWrite ({});

    stream.reset();
    return pending.commit();
}

bool BorrowedStream::write (const void* data, size_t numBytes)
{
    const bool written = target.write (data, numBytes);

    if (account != nullptr)
    {
        account->failed = account->failed || !written;
        account->end = std::max (account->end, target.getPosition());
    }

    return written;
}
} // namespace corvane::files
