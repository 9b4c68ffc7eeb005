#include "Figures.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <map>
#include <regex>

// The sound pages (docs/sound.md, docs/sound-studio.md) and README's table of the
// factory presets must show what the plug-ins do today: the plots in docs/ are what
// corvane-sound-figures draws, and every line of the tables it prints appears on
// the page it names, word for word.
namespace
{
const char* const soundPage = "docs/sound.md";
const char* const studioPage = "docs/sound-studio.md";
const char* const readmePage = "README.md";

// The printed lines under each page's marker, by the page's path.
std::map<juce::String, juce::StringArray> linesByPage (const juce::String& printed)
{
    std::map<juce::String, juce::StringArray> pages;
    juce::String page;
    for (const auto& line : juce::StringArray::fromLines (printed))
    {
        if (line.isEmpty())
            continue;
        if (line.startsWith ("<!-- "))
            page = line.fromFirstOccurrenceOf ("<!-- ", false, false).upToLastOccurrenceOf (" -->", false, false);
        else
            pages[page].add (line);
    }
    return pages;
}

juce::File fileOf (const char* page) { return juce::File (CORVANE_SOURCE_DIR).getChildFile (page); }

// The boxes the labels were drawn in ("x,y,w,h ..." at the start of each line).
juce::RectangleList<int> labelBoxes (const juce::StringArray& labels)
{
    juce::RectangleList<int> boxes;
    for (const auto& line : labels)
    {
        const auto numbers = juce::StringArray::fromTokens (line.upToFirstOccurrenceOf (" ", false, false), ",", "");
        if (numbers.size() == 4)
            boxes.add ({ numbers[0].getIntValue(), numbers[1].getIntValue(), numbers[2].getIntValue(), numbers[3].getIntValue() });
    }
    return boxes;
}

// Pixels outside the label boxes whose colour moved by more than a rounding step
// in any channel.
int differingPixels (const juce::Image& a, const juce::Image& b, const juce::RectangleList<int>& skipped)
{
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            if (skipped.containsPoint ({ x, y }))
                continue;
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            differing += (std::abs (p.getRed() - q.getRed()) > 24 || std::abs (p.getGreen() - q.getGreen()) > 24 ||
                          std::abs (p.getBlue() - q.getBlue()) > 24)
                             ? 1
                             : 0;
        }
    return differing;
}

juce::StringArray linesOf (const juce::File& file)
{
    juce::StringArray lines;
    file.readLines (lines);
    lines.removeEmptyStrings();
    return lines;
}

// The words of a plot and where they go are compared as the drawing code asked
// for them; the pixels everywhere else (curves, grids, swatches, frames) as drawn.
// The glyphs inside the label boxes are left out: JUCE 7 and 8 rasterise the same
// text differently, and nothing of ours decides them.
void expectSamePlots (const juce::File& drawnFolder)
{
    const auto plots = drawnFolder.findChildFiles (juce::File::findFiles, false, "*.png");
    ASSERT_EQ (plots.size(), 5);

    for (const auto& plot : plots)
    {
        const auto committedFile = juce::File (CORVANE_DOCS_DIR).getChildFile (plot.getFileName());
        SCOPED_TRACE (committedFile.getFullPathName().toStdString());
        const auto labels = linesOf (plot.withFileExtension ("labels"));
        ASSERT_FALSE (labels.isEmpty());
        EXPECT_EQ (labels.joinIntoString ("\n"), linesOf (committedFile.withFileExtension ("labels")).joinIntoString ("\n"))
            << "run make docs and commit docs/";

        const auto fresh = juce::ImageFileFormat::loadFrom (plot);
        const auto committed = juce::ImageFileFormat::loadFrom (committedFile);
        ASSERT_TRUE (fresh.isValid());
        ASSERT_TRUE (committed.isValid()) << "run make docs and commit docs/";
        ASSERT_EQ (fresh.getBounds(), committed.getBounds()) << "run make docs and commit docs/";
        // Another build of the rasteriser may move an edge pixel; a change to what
        // is measured or drawn moves many.
        EXPECT_LT (differingPixels (fresh, committed, labelBoxes (labels)), 300) << "run make docs and commit docs/";
    }
}

// Every table line goes into the page printed above it; the presets' table into
// README.
void expectPageQuotes (const juce::String& printed)
{
    const auto pages = linesByPage (printed);
    EXPECT_EQ (pages.count ({}), 0u) << "lines printed before any page's marker";

    for (const auto* page : { soundPage, readmePage, studioPage })
    {
        SCOPED_TRACE (page);
        const auto text = fileOf (page).loadFileAsString();
        ASSERT_TRUE (text.isNotEmpty());
        ASSERT_GT (pages.count (page), 0u) << "the tool prints nothing for " << page;

        for (const auto& line : pages.at (page))
            EXPECT_TRUE (text.contains (line)) << page << " lacks this line printed by make docs:\n" << line;
    }

    const auto printedPresets = pages.count (readmePage) > 0 ? pages.at (readmePage) : juce::StringArray();
    for (const auto& line : corvane::figures::presetFigureTable())
        EXPECT_TRUE (printedPresets.contains (line)) << "the tool does not print this line of the presets' table:\n" << line;
}

juce::String helpOf (const char* program)
{
    juce::ChildProcess child;
    if (!child.start (juce::StringArray{ program, "--help" }, juce::ChildProcess::wantStdOut))
        return {};
    return child.readAllProcessOutput();
}

// What users read of the sound outside the tables (README's summaries, the package
// description, the programs' --help, from which the man pages are made, the desktop
// entry, and Corvane Studio's page as a whole) states only what the tool measures:
// every measured figure in it (a number with a decimal point, with its sign and
// unit) is one the tool prints for that plug-in, and no claim the measurements
// disprove is made.
void expectSummariesKeepToTheFigures (const juce::String& printed)
{
    const auto trueMinus = juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
    const auto pages = linesByPage (printed);
    const auto printedFor = [&] (std::initializer_list<const char*> ofPages)
    {
        juce::String text;
        for (const auto* page : ofPages)
            if (pages.count (page) > 0)
                text += pages.at (page).joinIntoString ("\n") + "\n";
        return text.replace (trueMinus, "-");
    };
    const auto corvanePrinted = printedFor ({ soundPage, readmePage }), studioPrinted = printedFor ({ studioPage });

    const auto readme = fileOf (readmePage).loadFileAsString();
    const auto readmeSection = [&] (const char* heading)
    {
        return readme.fromFirstOccurrenceOf (juce::String ("\n## ") + heading + "\n", false, false)
            .upToFirstOccurrenceOf ("\n## ", false, false);
    };

    struct Summary
    {
        const char* where;
        juce::String text;
        const juce::String& printed;
    };
    const Summary summaries[] = {
        { "README's sound section", readmeSection ("What it does to sound"), corvanePrinted },
        { "package description", juce::File (CORVANE_PACKAGE_DESCRIPTION).loadFileAsString(), corvanePrinted },
        { "corvane-render --help", helpOf (CORVANE_RENDER_EXE), corvanePrinted },
#ifdef CORVANE_STANDALONE_EXE
        { "corvane --help", helpOf (CORVANE_STANDALONE_EXE), corvanePrinted },
#endif
        { "desktop entry", juce::File (CORVANE_DESKTOP_ENTRY).loadFileAsString(), corvanePrinted },
        { "README's Corvane Studio section", readmeSection ("Corvane Studio"), studioPrinted },
        { "Corvane Studio's sound page", fileOf (studioPage).loadFileAsString(), studioPrinted },
    };

    // A rate in kHz is a condition of the measurement, not a measured figure.
    const std::regex figure (R"(([+-]?[0-9]+\.[0-9]+)( dBFS| dB| ms| kHz)?)");
    for (const auto& [where, rawText, measuredText] : summaries)
    {
        SCOPED_TRACE (where);
        ASSERT_TRUE (rawText.isNotEmpty());
        const auto text = rawText.replace (trueMinus, "-").toStdString();

        for (auto it = std::sregex_iterator (text.begin(), text.end(), figure); it != std::sregex_iterator(); ++it)
        {
            if ((*it)[2] == " kHz")
                continue;
            // A figure of the kick in a "kick / snare" pair stands before its " / ".
            const auto measured = measuredText.contains (it->str()) || measuredText.contains ((*it)[1].str() + " / ");
            EXPECT_TRUE (measured) << "not a figure the tool measures: " << it->str();
        }

        // Steady material passes unchanged only with Speed and Release high enough.
        const auto sentences = juce::StringArray::fromTokens (juce::String (text).replace ("\n", " ").replace (". ", "|"), "|", "");
        for (const auto& sentence : sentences)
        {
            const bool claimsSteadyUnchanged = sentence.containsIgnoreCase ("unchanged") && sentence.containsIgnoreCase ("steady");
            EXPECT_FALSE (claimsSteadyUnchanged && !sentence.containsIgnoreCase ("speed")) << "an unqualified claim: " << sentence;
        }
    }
}
} // namespace

// One run of the tool serves these checks: it takes a few seconds.
TEST (SoundFigures, CommittedPlotsReadmeTablesAndSummariesAreWhatTheToolMakes)
{
    const auto folder = juce::File::createTempFile ("sound-figures");
    juce::ChildProcess tool;
    ASSERT_TRUE (tool.start (juce::StringArray{ CORVANE_SOUND_FIGURES, folder.getFullPathName() }, juce::ChildProcess::wantStdOut));
    const auto printed = tool.readAllProcessOutput();
    const auto exitCode = tool.getExitCode();

    if (exitCode == 0)
    {
        expectSamePlots (folder);
        expectPageQuotes (printed);
        expectSummariesKeepToTheFigures (printed);
    }

    folder.deleteRecursively();
    EXPECT_EQ (exitCode, 0u) << printed;
}
