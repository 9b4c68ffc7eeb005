// corvane-render stopped part-way, as a real process: real signals sent while it
// renders, its output folder removed under it, a disk that fills up (a small
// tmpfs). Every time: no temporary file left, existing and finished outputs kept,
// one line on stderr and the documented exit status. POSIX only.
#include "RenderCommand.h"
#include "RenderSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Declared here so that posix_spawn can hand the test's own environment to the render.
extern char** environ;

using namespace render_test;

namespace
{
// A render that takes seconds: blocks of one sample over many seconds of audio.
const juce::StringArray slowly{ "--block", "1" };
// Default length of the long inputs: 30 s at 44100 Hz is 1,323,000 frames, which together with
// one-sample blocks keeps a render alive long enough for the polling below to catch it mid-write.
constexpr int longSeconds = 30;

// Owns one render child process, with its stderr and stdout on pipes. running and waitUntil poll
// it without blocking, signal sends to it, and finish reaps it and collects both pipes. The
// destructor kills and reaps a child that no test finished, so a failed assertion never leaves a
// render running.
class RunningRender
{
public:
    explicit RunningRender (const juce::StringArray& args)
    {
        // strings.front() is used both as the program path and as argv[0]; argv points into these
        // strings, so they must stay unchanged until posix_spawn returns.
        auto strings = renderCommand();
        for (const auto& a : args)
            strings.push_back (a.toStdString());
        std::vector<char*> argv;
        for (auto& s : strings)
            argv.push_back (s.data());
        // posix_spawn needs argv to end with a null pointer.
        argv.push_back (nullptr);

        // EXPECT rather than ASSERT: a failure is recorded, but construction still completes and
        // the object stays usable by the destructor.
        int errorEnds[2], outputEnds[2];
        EXPECT_EQ (pipe (errorEnds), 0);
        EXPECT_EQ (pipe (outputEnds), 0);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        // The child writes into the pipes in place of its stderr and stdout. Its copies of the
        // read ends are closed, so only this process can read them.
        posix_spawn_file_actions_adddup2 (&actions, errorEnds[1], STDERR_FILENO);
        posix_spawn_file_actions_adddup2 (&actions, outputEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose (&actions, errorEnds[0]);
        posix_spawn_file_actions_addclose (&actions, outputEnds[0]);

        // Whatever the test runner ignores or blocks, the render starts as a shell starts it.
        posix_spawnattr_t attributes;
        posix_spawnattr_init (&attributes);
        sigset_t none, watched;
        sigemptyset (&none);
        sigemptyset (&watched);
        for (int s : { SIGINT, SIGTERM, SIGHUP })
            sigaddset (&watched, s);
        // An empty mask unblocks every signal, and SETSIGDEF resets SIGINT, SIGTERM and SIGHUP to
        // their default action, so a signal ignored by the runner still reaches the render's own
        // handling.
        posix_spawnattr_setsigmask (&attributes, &none);
        posix_spawnattr_setsigdefault (&attributes, &watched);
        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        EXPECT_EQ (posix_spawn (&pid, strings.front().c_str(), &actions, &attributes, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy (&actions);
        posix_spawnattr_destroy (&attributes);
        // The write ends must be closed here, or read in drain would never see end of file after
        // the child exits.
        close (errorEnds[1]);
        close (outputEnds[1]);
        errorPipe = errorEnds[0];
        outputPipe = outputEnds[0];
    }

    ~RunningRender()
    {
        if (!finished)
        {
            kill (pid, SIGKILL);
            finish();
        }
    }

    // A non-blocking reap. Once the child is reaped, its status is kept and finished is set, so
    // the pid is never waited on a second time.
    bool running()
    {
        int status = 0;
        if (!finished && waitpid (pid, &status, WNOHANG) == pid)
        {
            finished = true;
            waitStatus = status;
        }
        return !finished;
    }

    // Waits until condition holds, while the render still runs; false if it ended first.
    bool waitUntil (const std::function<bool()>& condition)
    {
        // At most 4000 polls about 5 ms apart, so roughly 20 s plus the time the condition itself
        // takes; a false result means either that the child ended or that time ran out.
        for (int i = 0; i < 4000 && running(); ++i)
        {
            if (condition())
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        return false;
    }

    void signal (int signalNumber) { kill (pid, signalNumber); }

    // The wait status, once the process has gone; stderr and stdout in errors and output.
    int finish()
    {
        if (!finished)
        {
            // The pipes are read only after the child has exited, and each read runs until end of
            // file.
            waitpid (pid, &waitStatus, 0);
            finished = true;
        }
        errors = drain (errorPipe);
        output = drain (outputPipe);
        return waitStatus;
    }

    juce::String errors, output;

private:
    // Reads until end of file or error, then closes the descriptor and sets it to -1, so a second
    // call returns an empty string and closes nothing.
    static juce::String drain (int& fd)
    {
        std::string text;
        char buffer[4096];
        for (ssize_t n; fd >= 0 && (n = read (fd, buffer, sizeof (buffer))) > 0;)
            text.append (buffer, static_cast<size_t> (n));
        if (fd >= 0)
            close (fd);
        fd = -1;
        return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
    }

    pid_t pid = -1;
    int errorPipe = -1, outputPipe = -1;
    int waitStatus = 0;
    bool finished = false;
};

// Every file under folder, hidden ones included, as paths relative to it.
juce::StringArray everythingIn (const juce::File& folder)
{
    juce::StringArray paths;
    // Searches recursively for files and directories alike; the sort makes the comparisons of
    // whole lists independent of directory order.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        paths.add (entry.getFile().getRelativePathFrom (folder));
    paths.sort (false);
    return paths;
}

// The hidden temporary a render writes its audio into (".NAME_temp1234abcd.wav").
juce::File temporaryIn (const juce::File& folder)
{
    // Only the first match is returned. With none, the default File has size 0, so the size checks
    // in the tests simply stay false.
    juce::RangedDirectoryIterator entries (folder, true, ".*_temp*.wav", juce::File::findFiles);
    return entries != juce::RangedDirectoryIterator() ? entries->getFile() : juce::File();
}

// Matches temporaries of any extension, so the plot and state temporaries are counted along with
// the audio one.
int temporariesIn (const juce::File& folder)
{
    int n = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, ".*_temp*", juce::File::findFiles))
        n += entry.getFile().existsAsFile() ? 1 : 0;
    return n;
}

void writeLongInput (const juce::File& file, int seconds = longSeconds)
{
    writeAudio (file, risingHits (2, 44100 * seconds, 44100.0), 44100.0, 16);
}

// The signal number paired with the name expected in the stderr message and used as the test name.
struct Signal
{
    int number;
    const char* name;
};

// Lets gtest print the signal name rather than the struct's raw bytes.
void PrintTo (const Signal& s, std::ostream* os) { *os << s.name; }

class RenderInterrupted : public testing::TestWithParam<Signal>
{
};

TEST_P (RenderInterrupted, RemovesItsTemporariesAndKeepsTheOldOutput)
{
    const auto [number, name] = GetParam();
    ScratchFolder folder;
    const auto in = folder / "in.wav", out = folder / "out.wav";
    writeLongInput (in);
    // out.wav holds text, not audio, so any write by the render would show up in the check at the
    // end.
    out.replaceWithText ("an earlier render that must survive");
    // The snapshot holds only in.wav and out.wav; after the interruption the folder must match it
    // exactly, so out.png, out.corvane and every temporary must be gone.
    const auto before = everythingIn (folder.path());

    auto args = juce::StringArray (in.getFullPathName(), out.getFullPathName(), "--plot", (folder / "out.png").getFullPathName(),
                                   "--save-state", (folder / "out.corvane").getFullPathName());
    args.addArray (slowly);
    RunningRender render (args);

    // Mid-render: the audio's temporary file has grown past its first buffer.
    ASSERT_TRUE (render.waitUntil ([&] { return temporariesIn (folder.path()) == 3 && temporaryIn (folder.path()).getSize() > 200000; }))
        << "the render ended before it could be interrupted";
    render.signal (number);
    const auto status = render.finish();

    // A handled signal ends in a normal exit; an exit caused by the signal itself would fail here.
    ASSERT_TRUE (WIFEXITED (status)) << "killed by the signal instead of handling it";
    // For example, SIGINT (2) gives 130, SIGTERM (15) gives 143 and SIGHUP (1) gives 129.
    EXPECT_EQ (WEXITSTATUS (status), 128 + number);
    EXPECT_EQ (render.errors, "corvane-render: interrupted by " + juce::String (name) +
                                  ": 3 unfinished files removed; outputs already finished are kept\n");
    EXPECT_EQ (everythingIn (folder.path()), before);
    EXPECT_EQ (out.loadFileAsString(), "an earlier render that must survive");
}

INSTANTIATE_TEST_SUITE_P (Signals, RenderInterrupted,
                          testing::Values (Signal{ SIGINT, "SIGINT" }, Signal{ SIGTERM, "SIGTERM" }, Signal{ SIGHUP, "SIGHUP" }),
                          [] (const testing::TestParamInfo<Signal>& testInfo) { return std::string (testInfo.param.name); });

// Run only with SIGINT and SIGTERM, per the instantiation below.
class BatchInterrupted : public testing::TestWithParam<Signal>
{
};

TEST_P (BatchInterrupted, KeepsTheFinishedFilesAndNothingElse)
{
    const auto [number, name] = GetParam();
    ScratchFolder folder;
    const auto samples = folder / "samples", out = folder / "out";
    // The long inputs sit in a subfolder, so the batch must create out/long for them, and that
    // folder must be gone after the interruption.
    samples.getChildFile ("long").createDirectory();
    writeAudio (samples.getChildFile ("a.wav"), risingHits (2, 4410, 44100.0), 44100.0, 16);
    writeAudio (samples.getChildFile ("b.wav"), risingHits (1, 8820, 44100.0), 44100.0, 24);
    writeLongInput (samples.getChildFile ("long/c.wav"));
    writeLongInput (samples.getChildFile ("long/d.wav"));
    const auto report = folder / "report.json";

    auto args = juce::StringArray ("--out-dir", out.getFullPathName(), "--jobs", "2", "--report", report.getFullPathName());
    args.addArray (slowly);
    args.add (samples.getFullPathName());
    RunningRender render (args);

    // Both short files done, both long ones under way on the two workers.
    ASSERT_TRUE (render.waitUntil (
        [&]
        {
            // The two short files are final, and one temporary per worker exists, with the first
            // one found already past 100000 bytes.
            return out.getChildFile ("a.wav").existsAsFile() && out.getChildFile ("b.wav").existsAsFile() && temporariesIn (out) == 2 &&
                   temporaryIn (out).getSize() > 100000;
        }))
        << "the batch ended before it could be interrupted";
    render.signal (number);
    const auto status = render.finish();

    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 128 + number);
    EXPECT_EQ (render.errors, "corvane-render: interrupted by " + juce::String (name) +
                                  ": 2 unfinished files removed; outputs already finished are kept\n");

    // The finished files are whole; the unfinished ones and the folder made for them are gone.
    EXPECT_EQ (everythingIn (out), juce::StringArray ("a.wav", "b.wav"));
    EXPECT_EQ (readAudio (out.getChildFile ("a.wav")).samples.getNumSamples(), 4410);
    EXPECT_EQ (readAudio (out.getChildFile ("b.wav")).samples.getNumSamples(), 8820);
    // An interrupted batch writes no report.
    EXPECT_FALSE (report.exists());
    // Searched recursively from the scratch folder, so this also covers samples and out.
    EXPECT_EQ (temporariesIn (folder.path()), 0);
}

INSTANTIATE_TEST_SUITE_P (Signals, BatchInterrupted, testing::Values (Signal{ SIGINT, "SIGINT" }, Signal{ SIGTERM, "SIGTERM" }),
                          [] (const testing::TestParamInfo<Signal>& testInfo) { return std::string (testInfo.param.name); });

// Deleting the target folder under the render removes its temporary, so the final move into place
// fails with ENOENT and the run exits with status 1.
TEST (RenderWriteError, OutputFolderRemovedMidRender)
{
    ScratchFolder folder;
    const auto in = folder / "in.wav", target = folder / "target";
    writeLongInput (in, 10);
    target.createDirectory();

    auto args = juce::StringArray (in.getFullPathName(), target.getChildFile ("out.wav").getFullPathName());
    args.addArray (slowly);
    RunningRender render (args);

    ASSERT_TRUE (render.waitUntil ([&] { return temporaryIn (target).getSize() > 100000; }));
    ASSERT_TRUE (target.deleteRecursively());
    const auto status = render.finish();

    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 1);
    EXPECT_EQ (render.errors, "corvane-render: cannot move the finished file into place as '" +
                                  target.getChildFile ("out.wav").getFullPathName() + "': No such file or directory\n");
    // Nothing the render created remains, and the target folder itself is gone too.
    EXPECT_EQ (everythingIn (folder.path()), juce::StringArray ("in.wav"));
}

//==============================================================================
// A full disk: a 1 MB tmpfs, mounted here (root only).

class FullDisk
{
public:
    // The mount point is created even when no mount follows; reason records why mounted stayed
    // false, and the test uses it as its skip message. size is passed as the tmpfs mount data, for
    // example "size=1m".
    FullDisk (const juce::File& mountPoint, const char* size) : folder (mountPoint)
    {
        folder.createDirectory();

        if (geteuid() != 0)
        {
            reason = "not root, so no tmpfs can be mounted for a full disk";
            return;
        }

        if (mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, size) != 0)
        {
            reason = "mounting a tmpfs failed: " + juce::String (std::strerror (errno));
            return;
        }

        mounted = true;
    }

    // MNT_DETACH unmounts even while something still holds the mount busy; the tmpfs contents go
    // with it.
    ~FullDisk()
    {
        if (mounted)
            umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
    }

    bool mounted = false;
    juce::String reason;
    juce::File folder;
};

TEST (RenderWriteError, DiskFull)
{
    ScratchFolder scratch;
    FullDisk disk (scratch / "disk", "size=1m");

    if (!disk.mounted)
        GTEST_SKIP() << disk.reason.toStdString();

    const auto in = scratch / "in.wav", flac = scratch / "long.flac", old = disk.folder.getChildFile ("old.wav");
    writeAudio (in, risingHits (2, 44100 * 5, 44100.0), 44100.0, 16); // 1.8 MB as float
    writeAudio (flac, risingHits (2, 44100 * 20, 44100.0), 44100.0, 24);
    old.replaceWithText ("an earlier render that must survive");

    // Three single-file runs: writing a new file, replacing old.wav, and writing FLAC with
    // --keep-format. Each must fail with one ENOSPC line naming its target.
    struct Case
    {
        juce::StringArray args;
        juce::String target;
    } cases[] = {
        { { in.getFullPathName(), disk.folder.getChildFile ("new.wav").getFullPathName() }, "new.wav" },
        { { in.getFullPathName(), old.getFullPathName() }, "old.wav" },
        { { flac.getFullPathName(), disk.folder.getChildFile ("long.flac").getFullPathName(), "--keep-format" }, "long.flac" },
    };

    for (const auto& c : cases)
    {
        const auto run = runRender (c.args);
        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_EQ (run.output, "corvane-render: writing '" + disk.folder.getChildFile (c.target).getFullPathName() +
                                   "' failed: No space left on device\n");
        // After each failure the disk holds only old.wav, so every partial temporary has been
        // removed, and the old file keeps its text.
        EXPECT_EQ (everythingIn (disk.folder), juce::StringArray ("old.wav")) << c.target;
        EXPECT_EQ (old.loadFileAsString(), "an earlier render that must survive");
    }

    // A batch: each file fails with the reason, and nothing is left. One file at a
    // time: with two, the first failure's temporary is removed, which frees the
    // space, before the other may have asked the system why its write came up short.
    const auto run = runRender (
        { "--out-dir", disk.folder.getChildFile ("batch").getFullPathName(), "--jobs", "1", in.getFullPathName(), flac.getFullPathName() });
    EXPECT_EQ (run.exitCode, 1) << run.output;
    // The line for in.wav names the file being written.
    EXPECT_TRUE (run.output.contains ("in.wav': writing '")) << run.output;
    int full = 0;
    // Counts the lines carrying the ENOSPC reason; two are expected, one for each input.
    for (const auto& line : juce::StringArray::fromLines (run.output))
        full += line.startsWith ("corvane-render: failed: ") && line.endsWith ("failed: No space left on device") ? 1 : 0;
    EXPECT_EQ (full, 2) << run.output;
    EXPECT_TRUE (run.output.contains ("rendered 0 files, 2 failed")) << run.output;
    // No temporary is left anywhere on the tmpfs, the batch folder included.
    EXPECT_EQ (temporariesIn (disk.folder), 0);
}
} // namespace
