#include "Interrupts.h"

#include <csignal>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#if JUCE_WINDOWS
#include <io.h>
#else
#include <pthread.h>
#include <unistd.h>
#endif

namespace corvane::render::interrupts
{
namespace
{
struct Temporary
{
    juce::File file;
    juce::File target; // set once the file is whole and waits to be moved into place
};

struct Registry
{
    std::mutex lock;
    std::map<juce::uint64, Temporary> files; // the temporaries being written or waiting
    std::vector<juce::File> folders;         // folders made for outputs, outermost first
    juce::uint64 nextKey = 1;
    bool interrupted = false;
};

// Never destroyed: a signal may arrive while the program is exiting.
Registry& registry()
{
    static auto* instance = new Registry();
    return *instance;
}

// A temporary on the registry's list, until this goes.
class Registered final : public files::Registration
{
public:
    explicit Registered (juce::uint64 k) : key (k) {}

    ~Registered() override
    {
        auto& r = registry();
        const std::scoped_lock guard (r.lock);
        r.files.erase (key);
    }

    void finished (const juce::File& target) override
    {
        auto& r = registry();
        const std::scoped_lock guard (r.lock);
        if (const auto entry = r.files.find (key); entry != r.files.end())
            entry->second.target = target;
    }

private:
    const juce::uint64 key;
};

const char* nameOf (int signalNumber)
{
    switch (signalNumber)
    {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
#ifdef SIGHUP
    case SIGHUP:
        return "SIGHUP";
#endif
    default:
        return "a signal";
    }
}

void writeToStderr (const std::string& text)
{
#if JUCE_WINDOWS
    _write (2, text.data(), static_cast<unsigned int> (text.size()));
#else
    for (size_t done = 0; done < text.size();)
    {
        const auto n = ::write (STDERR_FILENO, text.data() + done, text.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t> (n);
    }
#endif
}

// Runs on an ordinary thread (the one waiting for signals), so it may lock, allocate
// and call the framework. It keeps the lock until the process ends: from here on
// no temporary file can be created.
[[noreturn]] void cleanUpAndExit (int signalNumber)
{
    auto& r = registry();
    r.lock.lock();
    r.interrupted = true;

    // Finished outputs a batch has not moved into place yet are forced to disk
    // and moved there; the rest are removed.
    int removed = 0;
    juce::Array<juce::File> waitingFolders;
    for (const auto& [key, temporary] : r.files)
    {
        if (temporary.target != juce::File())
            waitingFolders.addIfNotAlreadyThere (temporary.target.getParentDirectory());
        else if (temporary.file.existsAsFile() && temporary.file.deleteFile())
            ++removed;
    }

    if (!waitingFolders.isEmpty())
    {
        const bool synced = files::syncFileSystemsOf (waitingFolders).wasOk();
        for (const auto& [key, temporary] : r.files)
            if (temporary.target != juce::File() && temporary.file.existsAsFile())
                if (!(synced && temporary.file.moveFileTo (temporary.target)) && temporary.file.deleteFile())
                    ++removed;

        for (const auto& folder : waitingFolders)
            files::syncFolder (folder);
    }

    for (auto folder = r.folders.rbegin(); folder != r.folders.rend(); ++folder)
        if (folder->isDirectory() && folder->getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
            folder->deleteFile();

    std::string line;
#if !JUCE_WINDOWS
    if (isatty (STDERR_FILENO) != 0)
        line = "\r" + std::string (60, ' ') + "\r"; // over the progress bar
#endif
    line += std::string ("corvane-render: interrupted by ") + nameOf (signalNumber) + ": " +
            (removed == 0 ? std::string ("no unfinished file was left")
                          : std::to_string (removed) + (removed == 1 ? " unfinished file" : " unfinished files") + " removed") +
            "; outputs already finished are kept\n";
    writeToStderr (line);
    std::_Exit (128 + signalNumber);
}

#if JUCE_WINDOWS
void onSignal (int signalNumber) { cleanUpAndExit (signalNumber); }
#endif
} // namespace

void install()
{
#if JUCE_WINDOWS
    // The C runtime calls these on a thread of its own for Ctrl-C and Ctrl-Break.
    std::signal (SIGINT, onSignal);
    std::signal (SIGTERM, onSignal);
    std::signal (SIGBREAK, onSignal);
#else
    sigset_t watched;
    sigemptyset (&watched);

    for (int signalNumber : { SIGINT, SIGTERM, SIGHUP })
    {
        // One the parent told us to ignore (nohup, a background job) stays ignored.
        struct sigaction current = {};
        if (sigaction (signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;

        sigaddset (&watched, signalNumber);
    }

    pthread_sigmask (SIG_BLOCK, &watched, nullptr);

    std::thread (
        [watched]
        {
            int signalNumber = 0;
            while (sigwait (&watched, &signalNumber) != 0)
            {
            }
            cleanUpAndExit (signalNumber);
        })
        .detach();
#endif
}

std::unique_ptr<files::Registration> createFile (const juce::File& file, std::unique_ptr<juce::FileOutputStream>& stream, size_t bufferSize)
{
    auto& r = registry();
    const std::scoped_lock guard (r.lock);
    stream.reset();

    if (r.interrupted)
        return {};

    const auto key = r.nextKey++;
    r.files.emplace (key, Temporary{ file, {} });
    stream = std::make_unique<juce::FileOutputStream> (file, bufferSize);
    return std::make_unique<Registered> (key);
}

void noteFolderMade (const juce::File& folder)
{
    auto& r = registry();
    const std::scoped_lock guard (r.lock);
    r.folders.push_back (folder);
}
} // namespace corvane::render::interrupts
