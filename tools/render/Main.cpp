/*
 * Command-line entry point for the renderer. It converts the arguments from UTF-8, lets
 * parseArguments decide between an error, help, version or a render, and maps each case to an exit
 * code. During a render a ProgressBar receives progress through a callback. The bar is scoped so
 * its line is erased before an error or the report is printed.
 */
#include "CorvaneIdentity.h"
#include "Renderer.h"

#include <juce_events/juce_events.h>

#include <iostream>

#if JUCE_WINDOWS
#include <io.h>
#define CORVANE_ISATTY _isatty
#define CORVANE_STDERR 2
#else
#include <unistd.h>
#define CORVANE_ISATTY isatty
#define CORVANE_STDERR STDERR_FILENO
#endif

namespace
{
// A bar on the terminal for renders that take a while; nothing when stderr is a
// file or a pipe, so batch logs stay clean.
class ProgressBar
{
public:
    // The check is made once, at construction, against stderr, the stream the bar writes to.
    ProgressBar() : enabled (CORVANE_ISATTY (CORVANE_STDERR) != 0), started (juce::Time::getMillisecondCounterHiRes()) {}

    ~ProgressBar()
    {
        // Blanking width + 12 characters covers the brackets, the space and a percentage of up to
        // "100%".
        if (shown)
            std::cerr << "\r" << std::string (width + 12, ' ') << "\r" << std::flush;
    }

    void update (double fraction)
    {
        const double nowMs = juce::Time::getMillisecondCounterHiRes();

        // Short renders finish before the bar would be worth drawing.
        if (!enabled || nowMs - started < 300.0 || nowMs - lastDrawn < 100.0)
            return;

        lastDrawn = nowMs;
        shown = true;
        // Only the bar's fill is clamped to 0–1; the percentage is printed from the raw fraction.
        const auto filled = static_cast<size_t> (juce::jlimit (0.0, 1.0, fraction) * width);
        std::cerr << "\r[" << std::string (filled, '#') << std::string (width - filled, '-') << "] " << juce::roundToInt (fraction * 100.0)
                  << "%" << std::flush;
    }

private:
    static constexpr size_t width = 40;
    bool enabled;
    bool shown = false;
    double started;
    double lastDrawn = 0.0;
};

int fail (int code, const juce::String& message)
{
    std::cerr << "corvane-render: " << message << std::endl;
    return code;
}
} // namespace

int main (int argc, char** argv)
{
    using namespace corvane::render;

    // The processor's parameter container and the plot's fonts need the framework.
    juce::ScopedJuceInitialiser_GUI framework;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String (juce::CharPointer_UTF8 (argv[i])));

    const auto parsed = parseArguments (args, juce::File::getCurrentWorkingDirectory());

    // A parse error is reported before help or version are looked at, so a bad argument next to a
    // help flag still fails.
    if (parsed.error.isNotEmpty())
        return fail (exitUsage, parsed.error);

    if (parsed.options.showHelp)
    {
        std::cout << usageText() << std::flush;
        return exitOk;
    }

    if (parsed.options.showVersion)
    {
        std::cout << "corvane-render " << corvane::identity::versionString << std::endl;
        return exitOk;
    }

    Outcome outcome;
    {
        ProgressBar bar;
        outcome = render (parsed.options, [&bar] (double fraction) { bar.update (fraction); });
    }

    if (outcome.exitCode != exitOk)
        return fail (outcome.exitCode, outcome.error);

    std::cout << formatReport (outcome.report) << std::flush;
    return exitOk;
}
