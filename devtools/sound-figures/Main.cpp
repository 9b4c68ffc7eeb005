// corvane-sound-figures OUT_DIR: measures what Corvane and Corvane Studio do to
// drum hits, the demo loop and steady sines, draws the plots into OUT_DIR (each
// with the list of its labels beside it, NAME.labels) and prints the figures as
// markdown tables, each page's after a line naming it: the sound page
// (docs/sound.md), README's table of the factory presets and Corvane Studio's
// sound page (docs/sound-studio.md). The same files and text come out every time.
#include "Figures.h"
#include "PendingFile.h"

#include <iostream>

namespace
{
bool writeFigure (const juce::File& folder, const corvane::figures::Figure& figure)
{
    const auto png = folder.getChildFile (figure.fileName);

    for (const auto& written :
         { corvane::files::writeWhole (png, [&] (juce::OutputStream& out)
                                       { return juce::PNGImageFormat().writeImageToStream (figure.image, out); }),
           corvane::files::writeWhole (png.withFileExtension ("labels"), [&] (juce::OutputStream& out)
                                       { return out.writeText (figure.labels.joinIntoString ("\n") + "\n", false, false, nullptr); }) })
    {
        if (written.failed())
        {
            std::cerr << "corvane-sound-figures: " << written.getErrorMessage() << std::endl;
            return false;
        }
    }
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    using namespace corvane::figures;

    if (argc != 2 || juce::String (argv[1]).startsWith ("-"))
    {
        std::cerr << "usage: corvane-sound-figures OUT_DIR   (draws the sound plots, prints their figures)" << std::endl;
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (juce::CharPointer_UTF8 (argv[1])));

    if (!folder.createDirectory())
    {
        std::cerr << "corvane-sound-figures: cannot create " << folder.getFullPathName() << std::endl;
        return 1;
    }

    const auto printPage = [&] (const char* page, std::initializer_list<Study (*)()> studies)
    {
        std::cout << pageMarker (page) << "\n\n";
        for (auto* study : studies)
        {
            const auto result = study();
            if (result.figure.fileName.isNotEmpty() && !writeFigure (folder, result.figure))
                return false;
            std::cout << result.table.joinIntoString ("\n") << "\n\n";
        }
        return true;
    };

    if (!printPage ("docs/sound.md", { &boostOverTime, &boostAgainstLevel, &steadySines }))
        return 1;

    std::cout << pageMarker ("README.md") << "\n\n" << presetFigureTable().joinIntoString ("\n") << "\n\n";

    if (!printPage ("docs/sound-studio.md", { &studioShaping, &studioAgainstLevel, &studioMix, &studioCeiling }))
        return 1;

    return 0;
}
