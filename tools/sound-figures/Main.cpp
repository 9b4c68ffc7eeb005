// corvane-sound-figures OUT_DIR: measures what the processor does to drum hits
// and steady sines, draws the plots into OUT_DIR and prints the figures the
// README quotes as markdown tables. The same files and text come out every time.
#include "Figures.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;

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

    for (auto* study : { &corvane::figures::boostOverTime, &corvane::figures::boostAgainstLevel, &corvane::figures::steadySines })
    {
        const auto result = study();
        const auto file = folder.getChildFile (result.figure.fileName);
        juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
        bool written = false;
        {
            juce::FileOutputStream stream (temporary.getFile());
            juce::PNGImageFormat png;
            written = stream.openedOk() && png.writeImageToStream (result.figure.image, stream);
            stream.flush();
            written = written && stream.getStatus().wasOk();
        }

        if (!written || !temporary.overwriteTargetFileWithTemporary())
        {
            std::cerr << "corvane-sound-figures: cannot write " << file.getFullPathName() << std::endl;
            return 1;
        }

        std::cout << result.table.joinIntoString ("\n") << "\n\n";
    }

    return 0;
}
