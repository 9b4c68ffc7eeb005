#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

// Every file the tools write appears under its name only once it is whole: it is
// written to a hidden temporary beside the target, flushed and checked, then
// renamed over the target. A failure leaves the target as it was and removes the
// temporary, so a failed run never costs the file that was there before; failures
// are told in the system's words.
namespace corvane::files
{
// A path as messages show it: 'like this'.
juce::String quoted (const juce::File& file);

// Whatever must know of a temporary for as long as it may exist, such as the
// renderer's interrupt handler, which removes it (apps/render/Interrupts.h).
class Registration
{
public:
    virtual ~Registration() = default;

    // The temporary is whole, and may be moved into place as target without
    // anything more written to it.
    virtual void finished (const juce::File& target) { juce::ignoreUnused (target); }
};

// Creates the temporary and opens it for writing, together with whatever must
// happen in the same step; leaves stream null when the file must not be created.
using CreateTemporary =
    std::function<std::unique_ptr<Registration> (const juce::File& temporary, std::unique_ptr<juce::FileOutputStream>& stream)>;

class PendingFile
{
public:
    // Without create, the temporary is simply opened.
    explicit PendingFile (const juce::File& target, CreateTemporary create = {});

    // The temporary's stream (call once). When the file cannot be created its
    // openedOk() is false and its status says why; null only when create refused.
    std::unique_ptr<juce::FileOutputStream> open();

    // Renames the temporary over the target; on failure says so with the system's
    // reason ("cannot move the finished file into place as 'FILE': ...").
    juce::Result commit() const;

    // Tells the registration that the temporary is whole (see Registration::finished).
    void markFinished() const;

    const juce::File& temporaryFile() const { return temporary.getFile(); }
    const juce::File& targetFile() const { return temporary.getTargetFile(); }

private:
    CreateTemporary create;
    // Declared before the temporary, so it is let go only after that is deleted.
    std::unique_ptr<Registration> registration;
    juce::TemporaryFile temporary;
};

// How far the writes through a stream went, and whether one of them failed.
struct WriteAccount
{
    bool failed = false;
    juce::int64 end = 0;
};

// How a finished file is left: forced to disk, or only with the system, for a
// caller that forces many files to disk at once (syncFileSystemsOf).
enum class Durability
{
    forced,
    left, // for streams without a buffer of their own, whose writes have all reached the system
};

// Flushes stream (to disk, unless left there) and tells whether everything written
// reached its file: no write failed, the stream reports no error, and the file
// holds all account.end bytes (a write the system took only part of sets no
// error). A file that has gone counts as whole here: moving it into place reports that.
bool flushedWhole (juce::FileOutputStream& stream, const WriteAccount& account, Durability durability = Durability::forced);

// Whether the system can force a whole file system to disk at once (Linux).
#if JUCE_LINUX
constexpr bool canSyncFileSystems = true;
#else
constexpr bool canSyncFileSystems = false;
#endif

// Forces to disk everything written so far on the file systems that hold these
// folders, one sync for each file system, so that temporaries moved into place
// afterwards are whole after a crash. Fails with the system's reason.
juce::Result syncFileSystemsOf (const juce::Array<juce::File>& folders);

// Forces a folder's entries to disk: the names just moved into it.
juce::Result syncFolder (const juce::File& folder);

// What went wrong writing to stream, in the system's words ("No space left on
// device"). A write that came up short leaves no reason behind, so one more byte
// is written to ask for it: call this only on a file that is being given up.
juce::String writeFailureReason (juce::FileOutputStream& stream);

// Writes target whole through write(stream), which returns false on failure, the
// temporary made by create when given. On failure returns the reason ("cannot
// write 'FILE': ...", or commit()'s).
juce::Result writeWhole (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write,
                         const CreateTemporary& create = {});

// An output stream that forwards to another without owning it, for writers that
// take ownership of their stream (the framework's audio and image writers): the
// real stream outlives them and can be flushed and checked afterwards. Given an
// account, it notes in it every write, the writer's last ones as it closes too.
class BorrowedStream final : public juce::OutputStream
{
public:
    explicit BorrowedStream (juce::OutputStream& stream, WriteAccount* writes = nullptr) : target (stream), account (writes) {}

    void flush() override { target.flush(); }
    bool setPosition (juce::int64 position) override { return target.setPosition (position); }
    juce::int64 getPosition() override { return target.getPosition(); }
    bool write (const void* data, size_t numBytes) override;

private:
    juce::OutputStream& target;
    WriteAccount* account;
};
} // namespace corvane::files
