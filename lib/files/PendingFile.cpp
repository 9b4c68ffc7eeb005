#include "PendingFile.h"

#include <cerrno>
#include <cstdio>
#include <set>
#include <system_error>

#if !JUCE_WINDOWS
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

void PendingFile::markFinished() const
{
    if (registration != nullptr)
        registration->finished (temporary.getTargetFile());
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

bool flushedWhole (juce::FileOutputStream& stream, const WriteAccount& account, Durability durability)
{
    if (durability == Durability::forced)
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
namespace
{
#if !JUCE_WINDOWS
juce::Result systemFailure (const juce::String& what, const juce::File& folder)
{
    const int error = errno;
    return juce::Result::fail ("cannot " + what + " " + quoted (folder) + ": " + juce::String (std::system_category().message (error)));
}

// Runs action on a descriptor of folder, opened for reading.
template <typename Action>
juce::Result withFolder (const juce::File& folder, const juce::String& what, Action&& action)
{
    const int descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (descriptor < 0)
        return systemFailure (what, folder);

    const bool done = action (descriptor) == 0;
    const auto result = done ? juce::Result::ok() : systemFailure (what, folder);
    ::close (descriptor);
    return result;
}
#endif
} // namespace

juce::Result syncFileSystemsOf (const juce::Array<juce::File>& folders)
{
#if JUCE_LINUX
    std::set<dev_t> synced;

    for (const auto& folder : folders)
    {
        struct stat status
        {
        };
        if (::stat (folder.getFullPathName().toRawUTF8(), &status) != 0)
            return systemFailure ("sync the file system of", folder);

        if (!synced.insert (status.st_dev).second)
            continue;

        if (const auto result = withFolder (folder, "sync the file system of", [] (int descriptor) { return ::syncfs (descriptor); });
            result.failed())
            return result;
    }
    return juce::Result::ok();
#elif JUCE_WINDOWS
    juce::ignoreUnused (folders);
    return juce::Result::fail ("no file system sync on Windows: flush each file");
#else
    juce::ignoreUnused (folders);
    ::sync();
    return juce::Result::ok();
#endif
}

juce::Result syncFolder (const juce::File& folder)
{
#if JUCE_WINDOWS
    juce::ignoreUnused (folder);
    return juce::Result::ok(); // NTFS journals its names; there is no folder to flush
#else
    return withFolder (folder, "sync folder", [] (int descriptor) { return ::fsync (descriptor); });
#endif
}
} // namespace corvane::files
