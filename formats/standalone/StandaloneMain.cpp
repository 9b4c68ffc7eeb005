// A plug-in's Standalone app's entry point on Linux. It answers --help and
// --version on the terminal (the package's man page is made from that text: the
// part both apps share here, theirs in each plug-in's StandaloneText.h) and
// otherwise starts the framework's own standalone app at the desktop's scale.
#include "DesktopScale.h"
#include "StandaloneText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <initializer_list>
#include <iostream>

// Defined by the framework's Standalone wrapper: makes its standalone app.
juce::JUCEApplicationBase* juce_CreateApplication();

namespace
{
bool isAny (const char* arg, std::initializer_list<const char*> names)
{
    for (const auto* name : names)
        if (std::strcmp (arg, name) == 0)
            return true;
    return false;
}
// The desktop's scale, as far as the framework's reading of the display falls short of it.
void followDesktopScale()
{
    const auto wanted = corvane::desktopScale();

    if (!wanted.has_value())
        return;

    auto& desktop = juce::Desktop::getInstance();
    const auto* display = desktop.getDisplays().getPrimaryDisplay();
    const double frameworks = display != nullptr && display->scale > 0.0 ? display->scale : 1.0;
    desktop.setGlobalScaleFactor (static_cast<float> (*wanted / frameworks));
}
} // namespace

int main (int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
    {
        if (isAny (argv[i], { "-h", "--help" }))
        {
            std::cout << "Usage: " << corvane::standalone::command << " [options]\n\n"
                      << corvane::standalone::summary << "\n"
                      << "The Options button picks the devices and saves or loads the settings as a file.\n"
                         "The input starts muted, so that microphones and speakers do not feed back;\n"
                         "unmute it in the audio settings. The devices and the last settings are kept in\n"
                         "~/.config.\n\n"
                         "Options:\n"
                         "  -h, --help     show this help and exit\n"
                         "  --version      show the version and exit\n\n"
                      << corvane::standalone::closing;
            return 0;
        }
        if (isAny (argv[i], { "--version" }))
        {
            std::cout << corvane::standalone::command << " " << corvane::standalone::version << "\n";
            return 0;
        }
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;

    // The framework scales an app's windows by its own reading of the display only
    // (the settings daemon's window scale, else the screen's DPI); GDK_SCALE and
    // Xft.dpi are what the rest of the desktop follows. Set before any window exists.
    const juce::ScopedJuceInitialiser_GUI framework;
    followDesktopScale();
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
