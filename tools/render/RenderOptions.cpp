/*
 * Turns the render tool's command-line words into an Options record and builds its help text.
 * parseArguments walks the arguments once, sorting each into a positional file name or a flag.
 * Flags that take a value are recognised by takesValue and stored by applyValue, which uses
 * parseNumber for numbers and the parameterFlags table to place parameter values by position. The
 * first problem found stops parsing and comes back as a one-line error. usageText prints the same
 * block and preroll limits that the checks use.
 */
#include "RenderOptions.h"

#include "Parameters.h"
#include "ProcessorSetup.h"

#include <cmath>
#include <cstdlib>

namespace corvane::render
{
// Order matters: applyValue stores the value of entry i in Options::parameters[i], so this table
// and that array must list parameters in the same order.
const std::array<ParameterFlag, 5>& parameterFlags()
{
    // A function-local static is built on the first call, so the returned reference stays valid
    // for the rest of the program.
    static const std::array<ParameterFlag, 5> flags{ {
        { "--punch", punchID, "" },
        { "--speed", speedID, "" },
        { "--release", releaseID, " ms" },
        { "--input", inputID, " dB" },
        { "--output", outputID, " dB" },
    } };
    return flags;
}

namespace
{
// The whole text must be one finite number: "12abc", "nan" and "" are refused.
std::optional<double> parseNumber (const juce::String& text)
{
    // Trimming lets " 3 " through as 3.
    const auto utf8 = text.trim().toStdString();

    if (utf8.empty())
        return {};

    char* end = nullptr;
    const double value = std::strtod (utf8.c_str(), &end);

    // strtod stops at the first character it cannot use, so an end short of the string's end means
    // trailing text. The isfinite test also refuses "inf" and values such as "1e999" that overflow
    // to infinity.
    if (end != utf8.c_str() + utf8.size() || !std::isfinite (value))
        return {};

    return value;
}

bool takesValue (const juce::String& flag)
{
    for (const auto& p : parameterFlags())
        if (flag == p.flag)
            return true;

    // Besides the five parameter flags, only these take a value. --keep-format, --help and
    // --version are handled before parseArguments calls this.
    return flag == "--block" || flag == "--preroll" || flag == "--state" || flag == "--save-state" || flag == "--plot";
}

// Applies one flag that takes a value; returns an error message or an empty string.
juce::String applyValue (Options& options, const juce::String& flag, const juce::String& value, const juce::File& cwd)
{
    const auto& flags = parameterFlags();

    for (size_t i = 0; i < flags.size(); ++i)
    {
        if (flag != flags[i].flag)
            continue;

        const auto number = parseNumber (value);

        if (!number)
            return flag + " needs a number, got '" + value + "'";

        // No range check is made here. Any finite number is accepted and narrowed to float.
        options.parameters[i] = static_cast<float> (*number);
        return {};
    }

    if (flag == "--block")
    {
        const auto number = parseNumber (value);

        // "512.0" passes the whole-number test. "512.5", "0" and "70000" are refused against the 1
        // to 65536 limits.
        if (!number || *number != std::floor (*number) || *number < minBlockSize || *number > maxBlockSize)
            return "--block needs a whole number of samples from " + juce::String (minBlockSize) + " to " + juce::String (maxBlockSize) +
                   ", got '" + value + "'";

        options.blockSize = static_cast<int> (*number);
        return {};
    }

    if (flag == "--preroll")
    {
        const auto number = parseNumber (value);

        if (!number || *number < 0.0 || *number > maxPrerollSeconds)
            return "--preroll needs a number of seconds from 0 to " + juce::String (maxPrerollSeconds) + ", got '" + value + "'";

        options.prerollSeconds = *number;
        return {};
    }

    // parseArguments only calls this after takesValue, so the flag here is --state, --save-state
    // or --plot. The ternary below therefore sends anything that is not one of the first two to
    // plot.
    if (value.isEmpty())
        return flag + " needs a file name";

    auto& file = flag == "--state" ? options.stateIn : flag == "--save-state" ? options.stateOut : options.plot;
    // Relative names resolve against cwd. An absolute path is used as given.
    file = cwd.getChildFile (value);
    return {};
}
} // namespace

ParseResult parseArguments (const juce::StringArray& args, const juce::File& workingDirectory)
{
    ParseResult result;
    auto& options = result.options;
    juce::StringArray positional;
    bool optionsEnded = false;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        // After "--" every word is a file name, which allows one such as "-x". A lone "-" is kept
        // as a positional so that the check after the loop can refuse it with its own message.
        if (optionsEnded || !arg.startsWith ("-") || arg == "-")
        {
            positional.add (arg);
            continue;
        }

        if (arg == "--")
        {
            optionsEnded = true;
            continue;
        }

        // Returns at once and skips the IN/OUT check, so "--help" on its own produces no error.
        if (arg == "-h" || arg == "--help")
        {
            options.showHelp = true;
            return result;
        }

        if (arg == "--version")
        {
            options.showVersion = true;
            return result;
        }

        if (arg == "--keep-format")
        {
            options.keepFormat = true;
            continue;
        }

        // "--flag=value" and "--flag value" are both accepted.
        const auto flag = arg.upToFirstOccurrenceOf ("=", false, false);

        // Only the part before '=' is checked, so "--block=256" is looked up as "--block".
        if (!takesValue (flag))
        {
            result.error = "unknown option '" + flag + "' (see --help)";
            return result;
        }

        juce::String value;

        // "--plot=" yields an empty value, which applyValue refuses. Without '=' the next word is
        // always taken as the value, even one starting with '-', so "--input -6" sets -6.
        if (arg.containsChar ('='))
            value = arg.fromFirstOccurrenceOf ("=", false, false);
        else if (i + 1 < args.size())
            value = args[++i];
        else
        {
            result.error = flag + " needs a value";
            return result;
        }

        if (auto error = applyValue (options, flag, value, workingDirectory); error.isNotEmpty())
        {
            result.error = error;
            return result;
        }
    }

    // Runs only when no flag failed. The "-" case is tested first, so it wins over a wrong count
    // of names.
    if (positional.contains ("-"))
        result.error = "reading or writing standard input/output is not supported; give file names";
    else if (positional.size() < 2)
        result.error = juce::String (positional.isEmpty() ? "missing IN and OUT" : "missing OUT") +
                       " (usage: corvane-render IN OUT [options], see --help)";
    else if (positional.size() > 2)
        result.error = "too many file names: '" + positional[2] + "' (usage: corvane-render IN OUT [options])";
    else
    {
        // IN and OUT are set only when exactly two names were given, and are otherwise left empty
        // alongside the error.
        options.input = workingDirectory.getChildFile (positional[0]);
        options.output = workingDirectory.getChildFile (positional[1]);
    }

    return result;
}

juce::String usageText()
{
    juce::String text;
    text << "Usage: corvane-render IN OUT [options]\n"
         << "\n"
         << "Runs an audio file through the Corvane transient designer, block by block as a\n"
         << "host would, and writes the result. IN may be WAV, AIFF, FLAC or Ogg Vorbis,\n"
         << "mono or stereo, at any sample rate.\n"
         << "\n"
         << "Parameters (unset ones keep their default, or the value from --state):\n";

    // The parameter lines come from describeParameterRanges, so their ranges are not written in
    // this text.
    for (const auto& line : describeParameterRanges())
        text << "  " << line << "\n";

    text << "\n"
         << "Options:\n"
         << "  --block N          block size in samples, " << minBlockSize << " to " << maxBlockSize << " (default 512);\n"
         << "                     the last block may be shorter\n"
         << "  --preroll SECONDS  process this much silence first and drop it, as a host's\n"
         << "                     pre-roll does, so the settings are in place at the first sample\n"
         << "  --state FILE       load a saved Corvane state first; parameter flags given on\n"
         << "                     the command line are applied after it and win\n"
         << "  --save-state FILE  write the state used for this render (state + flags)\n"
         << "  --plot PNG         draw input, output and the gain applied over time\n"
         << "  --keep-format      write OUT in IN's format and bit depth (OUT's extension must\n"
         << "                     match it); without it OUT is a 32-bit float WAV file\n"
         << "  -h, --help         show this help;  --version  show the version\n"
         << "\n"
         << "As in a host, the settings glide in from their defaults over the first\n"
         << "rate/1000 blocks (44 blocks at 44.1 kHz: 0.5 s with 512-sample blocks);\n"
         << "--preroll 1 keeps that glide out of the output.\n"
         << "Outputs are written to temporary files and renamed into place at the end, so a\n"
         << "failed run leaves existing files untouched.\n"
         << "\n"
         << "Exit status: 0 done, 1 the render failed (files, formats, state), 2 bad command line.\n";
    return text;
}
} // namespace corvane::render
