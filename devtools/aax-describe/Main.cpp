// Prints, as JSON, what an AAX host is told when it loads the plug-in: the effect,
// its components with their properties, the host parameters and the chunks.
#include "DescriptionJson.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];

        if (argument == "-h" || argument == "--help")
        {
            std::cout << "usage: corvane-aax-describe\n"
                         "Prints the plug-in's AAX description as JSON on standard output.\n";
            return 0;
        }

        std::cerr << "corvane-aax-describe: unknown argument '" << argument << "'\n";
        return 2;
    }

    // The processor's parameter container needs the framework's message loop.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto json = corvane::aax::describePlugInAsJson();

    if (json.isEmpty())
    {
        std::cerr << "corvane-aax-describe: the host's collection gave no descriptor\n";
        return 1;
    }

    std::cout << json << std::endl;
    return 0;
}
