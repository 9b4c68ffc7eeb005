// The one way the tools write a file (lib/files): the target changes only to the
// whole new file, a failure keeps the old one and says why, no temporary is left,
// and a registration made with the temporary outlives it (the renderer's
// interrupt handler relies on that to remove every unfinished file).
#include "PendingFile.h"
#include "RenderSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace render_test;
using corvane::files::quoted;

namespace
{
// Any content other than what writeNew produces shows whether the target was replaced.
const juce::String oldText = "the file that was there before";

// The folder's files, hidden ones included, as one line.
juce::String listing (const ScratchFolder& folder) { return folder.listing().joinIntoString (", "); }

// Passing nullptr for the line endings writes the text unchanged and without a byte order mark, so
// the file holds exactly "the new file".
bool writeNew (juce::OutputStream& out) { return out.writeText ("the new file", false, false, nullptr); }

// Records, as it goes, whether the temporary it was made for still exists.
struct Watch final : corvane::files::Registration
{
    Watch (const juce::File& f, std::function<void (bool)> g) : file (f), gone (std::move (g)) {}
    // The registration reports, at the moment it is released, whether its temporary still exists
    // on disk.
    ~Watch() override { gone (file.exists()); }

    juce::File file;
    std::function<void (bool)> gone;
};
} // namespace

TEST (WriteWhole, ReplacesTheTargetWithTheWholeNewFileAndLeavesNothingElse)
{
    ScratchFolder folder;
    const auto target = folder / "out.txt";
    target.replaceWithText (oldText);

    const auto result = corvane::files::writeWhole (target, writeNew);

    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (target.loadFileAsString(), "the new file");
    // A listing of just the target shows that no hidden temporary stayed behind.
    EXPECT_EQ (listing (folder), "out.txt");
}

TEST (WriteWhole, AFailureKeepsTheOldFileLeavesNoTemporaryAndSaysWhy)
{
    struct Case
    {
        const char* what;
        std::function<bool (juce::OutputStream&)> write;
        corvane::files::CreateTemporary create;
        // Every case expects an empty suffix, so the whole message is just "cannot write
        // 'TARGET'".
        juce::String message; // after "cannot write 'TARGET'"
    };
    const Case cases[] = {
        { "the writer fails", [] (juce::OutputStream&) { return false; }, {}, "" },
        { "the writer fails after writing", [] (juce::OutputStream& out) { return writeNew (out) && false; }, {}, "" },
        { "the temporary is refused", writeNew,
          [] (const juce::File&, std::unique_ptr<juce::FileOutputStream>&) { return std::unique_ptr<corvane::files::Registration>(); },
          "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScratchFolder folder;
        const auto target = folder / "out.txt";
        target.replaceWithText (oldText);

        const auto result = corvane::files::writeWhole (target, c.write, c.create);

        EXPECT_EQ (result.getErrorMessage(), "cannot write " + quoted (target) + c.message);
        EXPECT_EQ (target.loadFileAsString(), oldText);
        EXPECT_EQ (listing (folder), "out.txt");
    }
}

TEST (WriteWhole, ReasonsComeFromTheSystem)
{
    ScratchFolder folder;
    // The parent folder does not exist, so the temporary cannot even be opened.
    const auto missing = (folder / "no-such-folder").getChildFile ("out.txt");
    const auto cannotOpen = corvane::files::writeWhole (missing, writeNew).getErrorMessage();

    // A folder in the target's place: the temporary is written, the rename refused.
    const auto occupied = folder / "occupied";
    occupied.createDirectory();
    // A non-empty folder sits where the target should be, so the rename cannot replace it.
    occupied.getChildFile ("inside").replaceWithText (oldText);
    const auto cannotMove = corvane::files::writeWhole (occupied, writeNew).getErrorMessage();

    const auto openPrefix = "cannot write " + quoted (missing) + ": ";
    const auto movePrefix = "cannot move the finished file into place as " + quoted (occupied) + ": ";
#if JUCE_WINDOWS
    // On Windows the test only checks that some system reason follows the prefix, not its wording.
    EXPECT_TRUE (cannotOpen.startsWith (openPrefix) && cannotOpen.length() > openPrefix.length()) << cannotOpen;
    EXPECT_EQ (cannotMove, movePrefix + "a folder is in its place");
#else
    EXPECT_EQ (cannotOpen, openPrefix + "No such file or directory");
    EXPECT_EQ (cannotMove, movePrefix + "Is a directory");
#endif
    // Both failures leave nothing new in the folder, and the contents of the occupied folder are
    // untouched.
    EXPECT_EQ (listing (folder), "occupied");
    EXPECT_EQ (occupied.getChildFile ("inside").loadFileAsString(), oldText);
}

TEST (WriteWhole, TheRegistrationMadeWithTheTemporaryOutlivesIt)
{
    for (const bool succeed : { true, false })
    {
        SCOPED_TRACE (succeed ? "written" : "failed");
        ScratchFolder folder;
        const auto target = folder / "out.txt";
        juce::File registered;
        // released counts registrations that were destroyed; releasedWhileThere counts those
        // destroyed while their temporary was still on disk.
        int released = 0, releasedWhileThere = 0;

        const auto result = corvane::files::writeWhole (
            target, [succeed] (juce::OutputStream& out) { return writeNew (out) && succeed; },
            [&] (const juce::File& temporary, std::unique_ptr<juce::FileOutputStream>& stream)
            {
                registered = temporary;
                // The create callback opens the stream on the temporary itself, and writeWhole
                // then writes through that stream.
                stream = std::make_unique<juce::FileOutputStream> (temporary);
                return std::make_unique<Watch> (temporary,
                                                [&] (bool exists)
                                                {
                                                    ++released;
                                                    releasedWhileThere += exists ? 1 : 0;
                                                });
            });

        EXPECT_EQ (result.wasOk(), succeed);
        EXPECT_EQ (registered.getParentDirectory(), folder.path());
        EXPECT_TRUE (registered.getFileName().startsWith (".")) << "hidden beside its target";
        EXPECT_EQ (released, 1);
        EXPECT_EQ (releasedWhileThere, 0);
        // When the write fails the folder is left empty, because no target existed before the
        // call.
        EXPECT_EQ (listing (folder), succeed ? "out.txt" : "");
    }
}
