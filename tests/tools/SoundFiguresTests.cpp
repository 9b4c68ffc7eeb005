#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The README's sound section must show what the processor does today: the plots
// in docs/ are what corvane-sound-figures draws, and every line of the tables it
// prints appears in the README word for word.
namespace
{
// Pixels whose colour moved by more than a rounding step in any channel.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            differing += (std::abs (p.getRed() - q.getRed()) > 24 || std::abs (p.getGreen() - q.getGreen()) > 24 ||
                          std::abs (p.getBlue() - q.getBlue()) > 24)
                             ? 1
                             : 0;
        }
    return differing;
}

void expectSamePlots (const juce::File& drawnFolder)
{
    const auto plots = drawnFolder.findChildFiles (juce::File::findFiles, false, "*.png");
    ASSERT_EQ (plots.size(), 3);

    for (const auto& plot : plots)
    {
        const auto committedFile = juce::File (CORVANE_DOCS_DIR).getChildFile (plot.getFileName());
        SCOPED_TRACE (committedFile.getFullPathName().toStdString());
        const auto fresh = juce::ImageFileFormat::loadFrom (plot);
        const auto committed = juce::ImageFileFormat::loadFrom (committedFile);
        ASSERT_TRUE (fresh.isValid());
        ASSERT_TRUE (committed.isValid()) << "run make docs and commit docs/";
        ASSERT_EQ (fresh.getBounds(), committed.getBounds()) << "run make docs and commit docs/";
        // Another build of the typeface or rasteriser may move an edge pixel; a
        // change to what is measured or drawn moves many.
        EXPECT_LT (differingPixels (fresh, committed), 300) << "run make docs and commit docs/";
    }
}

void expectReadmeQuotes (const juce::String& printed)
{
    const auto readme = juce::File (CORVANE_README).loadFileAsString();
    ASSERT_TRUE (readme.isNotEmpty());

    int lines = 0;
    for (const auto& line : juce::StringArray::fromLines (printed))
    {
        if (line.isEmpty())
            continue;
        ++lines;
        EXPECT_TRUE (readme.contains (line)) << "the README lacks this line printed by make docs:\n" << line;
    }
    EXPECT_GT (lines, 0);
}
} // namespace

// One run of the tool serves both checks: it takes a few seconds.
TEST (SoundFigures, CommittedPlotsAndReadmeTablesAreWhatTheToolMakes)
{
    const auto folder = juce::File::createTempFile ("sound-figures");
    juce::ChildProcess tool;
    ASSERT_TRUE (tool.start (juce::StringArray{ CORVANE_SOUND_FIGURES, folder.getFullPathName() }, juce::ChildProcess::wantStdOut));
    const auto printed = tool.readAllProcessOutput();
    const auto exitCode = tool.getExitCode();

    if (exitCode == 0)
    {
        expectSamePlots (folder);
        expectReadmeQuotes (printed);
    }

    folder.deleteRecursively();
    EXPECT_EQ (exitCode, 0u) << printed;
}
