#include "RenderOptions.h"

#include "SoundFile.h"

#include "EngineSetup.h"
#include "PresetState.h"
#include "StudioFlags.h"

#include <cmath>
#include <cstdlib>

namespace corvane::render
{
juce::String flagFor (const corvane::ParameterInfo& parameter) { return juce::String ("--") + parameter.id; }

namespace
{
// The whole text must be one finite number: "12abc", "nan" and "" are refused.
std::optional<double> parseNumber (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();

    if (utf8.empty())
        return {};

    char* end = nullptr;
    const double value = std::strtod (utf8.c_str(), &end);

    if (end != utf8.c_str() + utf8.size() || !std::isfinite (value))
        return {};

    return value;
}

std::optional<size_t> parameterIndexOf (const juce::String& flag)
{
    for (size_t i = 0; i < corvane::parameterTable.size(); ++i)
        if (flag == flagFor (corvane::parameterTable[i]))
            return i;

    return {};
}

bool takesValue (const juce::String& flag, bool batch)
{
    if (parameterIndexOf (flag) || studioflags::indexOf (flag))
        return true;

    if (flag == "--plot")
        return !batch; // in a batch, a PNG beside each output

    return flag == "--block" || flag == "--preroll" || flag == "--state" || flag == "--save-state" || flag == "--out-dir" ||
           flag == "--jobs" || flag == "--report" || flag == "--peak" || flag == "--preset";
}

std::optional<int> wholeNumber (const juce::String& value, int minimum, int maximum)
{
    const auto number = parseNumber (value);

    if (!number || *number != std::floor (*number) || *number < minimum || *number > maximum)
        return {};

    return static_cast<int> (*number);
}

// Applies one flag that takes a value; returns an error message or an empty string.
juce::String applyValue (Options& options, const juce::String& flag, const juce::String& value, const juce::File& cwd)
{
    if (const auto index = studioflags::indexOf (flag))
    {
        const auto parsed = studioflags::parseValue (*index, value);
        options.studioParameters[*index] = parsed.value;
        return parsed.error;
    }

    if (const auto index = parameterIndexOf (flag))
    {
        const auto number = parseNumber (value);

        if (!number)
            return flag + " needs a number, got '" + value + "'";

        options.parameters[*index] = static_cast<float> (*number);
        return {};
    }

    if (flag == "--block")
    {
        if (const auto size = wholeNumber (value, minBlockSize, maxBlockSize))
        {
            options.blockSize = *size;
            return {};
        }

        return "--block needs a whole number of samples from " + juce::String (minBlockSize) + " to " + juce::String (maxBlockSize) +
               ", got '" + value + "'";
    }

    if (flag == "--peak")
    {
        const auto number = parseNumber (value);

        if (!number || *number < minPeakDbfs || *number > maxPeakDbfs)
            return "--peak needs a level in dBFS from " + juce::String (minPeakDbfs) + " to " + juce::String (maxPeakDbfs) + ", got '" +
                   value + "'";

        options.peakDbfs = *number;
        return {};
    }

    if (flag == "--jobs")
    {
        if (const auto jobs = wholeNumber (value, 1, maxJobs))
        {
            options.jobs = *jobs;
            return {};
        }

        return "--jobs needs a whole number from 1 to " + juce::String (maxJobs) + ", got '" + value + "'";
    }

    if (flag == "--preroll")
    {
        const auto number = parseNumber (value);

        if (!number || *number < 0.0 || *number > maxPrerollSeconds)
            return "--preroll needs a number of seconds from 0 to " + juce::String (maxPrerollSeconds) + ", got '" + value + "'";

        options.prerollSeconds = *number;
        return {};
    }

    if (flag == "--preset")
    {
        options.preset = corvane::findPreset (value);
        return options.preset != nullptr ? juce::String() : "unknown preset '" + value + "' (see --list-presets)";
    }

    if (value.isEmpty())
        return flag + " needs a file name";

    const auto file = cwd.getChildFile (value);
    auto& target = flag == "--state"        ? options.stateIn
                   : flag == "--save-state" ? options.stateOut
                   : flag == "--out-dir"    ? options.outDir
                   : flag == "--report"     ? options.reportJson
                                            : options.plot;
    target = file;
    return {};
}
} // namespace

namespace
{
// Text broken into lines of at most 78 characters, each indented.
juce::String wrapped (const juce::String& text, int indent)
{
    juce::String result, line;
    const juce::String margin = juce::String::repeatedString (" ", indent);

    for (const auto& word : juce::StringArray::fromTokens (text, " ", {}))
    {
        if (line.isNotEmpty() && line.length() + 1 + word.length() > 78 - indent)
        {
            result << margin << line << "\n";
            line.clear();
        }

        line << (line.isEmpty() ? "" : " ") << word;
    }

    return result + margin + line;
}

// A flag of the other plug-in: each plug-in's parameters are its own.
juce::String otherPluginsFlag (const juce::String& flag, Plugin plugin)
{
    if (plugin == Plugin::studio && (parameterIndexOf (flag) || flag == "--preset"))
        return flag + " is Corvane's, not Corvane Studio's; leave out --studio, or see --help for Corvane Studio's flags";

    if (plugin == Plugin::corvane && studioflags::indexOf (flag))
        return flag + " is Corvane Studio's; add --studio to render with Corvane Studio";

    return {};
}
} // namespace

ParseResult parseArguments (const juce::StringArray& args, const juce::File& workingDirectory)
{
    ParseResult result;
    auto& options = result.options;
    juce::StringArray positional;
    bool optionsEnded = false;

    // --plot means one thing for a single render and another for a batch.
    bool batch = false;
    for (const auto& arg : args)
    {
        if (arg == "--")
            break;
        batch = batch || arg == "--out-dir" || arg.startsWith ("--out-dir=");
        // Which plug-in's flags the others are, wherever --studio stands.
        if (arg == "--studio")
            options.plugin = Plugin::studio;
    }

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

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

        if (arg == "--list-presets")
        {
            options.listPresets = true;
            return result;
        }

        if (arg == "--studio")
            continue;

        if (arg == "--keep-format" || arg == "--same-gain")
        {
            (arg == "--keep-format" ? options.keepFormat : options.sameGain) = true;
            continue;
        }

        if (arg == "--plot" && batch)
        {
            options.plotEach = true;
            continue;
        }

        // "--flag=value" and "--flag value" are both accepted.
        const auto flag = arg.upToFirstOccurrenceOf ("=", false, false);

        if (auto error = otherPluginsFlag (flag, options.plugin); error.isNotEmpty())
        {
            result.error = error;
            return result;
        }

        if (!takesValue (flag, batch))
        {
            result.error = "unknown option '" + flag + "' (see --help)";
            return result;
        }

        juce::String value;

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

    // Like a state, a preset comes first and the flags win, wherever they stand.
    if (options.preset != nullptr)
        for (size_t i = 0; i < options.parameters.size(); ++i)
            if (!options.parameters[i])
                options.parameters[i] = options.preset->values[i];

    if (options.preset != nullptr && options.stateIn != juce::File())
        result.error = "--preset and --state each set every parameter; give one of them";
    else if (positional.contains ("-"))
        result.error = "reading or writing standard input/output is not supported; give file names";
    else if (options.sameGain && !options.peakDbfs)
        result.error = "--same-gain sets one --peak gain for every file; give --peak DBFS";
    else if (options.sameGain && !batch)
        result.error = "--same-gain is for batches; give --out-dir DIR";
    else if (batch)
    {
        if (options.stateOut != juce::File())
            result.error = "--save-state records one render; it cannot be used with --out-dir";
        else if (positional.isEmpty())
            result.error = "missing IN (usage: corvane-render --out-dir DIR [options] IN..., see --help)";

        for (const auto& path : positional)
            options.inputs.add (workingDirectory.getChildFile (path));
    }
    else if (options.jobs > 0)
        result.error = "--jobs is for batches; give --out-dir DIR";
    else if (positional.size() < 2)
        result.error = juce::String (positional.isEmpty() ? "missing IN and OUT" : "missing OUT") +
                       " (usage: corvane-render IN OUT [options], see --help)";
    else if (positional.size() > 2)
        result.error = "too many file names: '" + positional[2] +
                       "' (usage: corvane-render IN OUT [options], or --out-dir DIR [options] IN... for many)";
    else
    {
        options.input = workingDirectory.getChildFile (positional[0]);
        options.output = workingDirectory.getChildFile (positional[1]);
    }

    return result;
}

juce::String usageText()
{
    juce::String text;
    text << "Usage: corvane-render IN OUT [options]\n"
         << "       corvane-render --out-dir DIR [options] IN...\n"
         << "\n"
         << "Runs audio files through the Corvane transient designer, block by block as a\n"
         << "host would, and writes the results. Inputs may be mono or stereo, at any\n"
         << "sample rate, in any format this build's libsndfile reads, found from the\n"
         << "file's content:\n"
         << wrapped (soundfile::readableFormatsLine(), 2) << ".\n"
         << "\n"
         << "Parameters (unset ones keep their default, or the value from --state or --preset):\n";

    for (const auto& line : describeParameterRanges())
        text << "  " << line << "\n";

    text << "\n"
         << "Corvane Studio (--studio runs it in place of Corvane; its parameters are these,\n"
         << "each a number or one of its names in any case, and Corvane's are refused):\n";

    for (const auto& line : studioflags::describeRanges())
        text << "  " << line << "\n";

    text << "  With --ceiling-mode Limiter the output is moved back by the limiter's\n"
         << "  look-ahead, so that it lines up with the input and has its length.\n";

    text << "\n"
         << "Options:\n"
         << "  --block N          block size in samples, " << minBlockSize << " to " << maxBlockSize << " (default 512);\n"
         << "                     the last block may be shorter\n"
         << "  --preroll SECONDS  process this much silence first and drop it, as a host's\n"
         << "                     pre-roll does; 0 keeps the start-up glide of the settings\n"
         << "                     (by default the settings are in place at the first sample)\n"
         << "  --state FILE       load a saved Corvane state first; parameter flags given on\n"
         << "                     the command line are applied after it and win\n"
         << "  --preset NAME      start from a factory preset (see --list-presets); parameter\n"
         << "                     flags win over it, as over --state\n"
         << "  --list-presets     list the factory presets, each with what it does\n"
         << "  --save-state FILE  write the state used for this render (state + flags)\n"
         << "  --plot PNG         draw input, output and the gain applied over time\n"
         << "  --keep-format      write OUT in IN's container and encoding (OUT's extension\n"
         << "                     must match it); without it OUT is a 32-bit float WAV file\n"
         << "  --peak DBFS        scale each output after the processor so that its peak\n"
         << "                     lies at DBFS (" << minPeakDbfs << " to " << maxPeakDbfs << "); the gain is printed and\n"
         << "                     reported; the file is processed twice, once to measure\n"
         << "                     and once to write, and the processor's bits are kept\n"
         << "  --report FILE      write what was rendered, with levels, as JSON\n"
         << "  -h, --help         show this help;  --version  show the version\n"
         << "\n"
         << "Many files (a sample library):\n"
         << "  --out-dir DIR      render every IN into DIR; a folder IN is searched for\n"
         << "                     audio files and its layout kept in DIR\n"
         << "  --jobs N           files rendered at once (default: one per core)\n"
         << "  --plot             a PNG beside each output\n"
         << "  --same-gain        with --peak: one gain for every file, the one that puts\n"
         << "                     the loudest output's peak at DBFS, so a kit keeps its balance\n"
         << "  Every other option applies to every file. A file that fails is named on\n"
         << "  stderr with the reason and the others go on; files in a folder that are not\n"
         << "  audio (text, images) are left alone and counted in the closing line.\n"
         << "\n"
         << "Inputs whose header and audio disagree:\n"
         << "  A WAV file whose sizes a streaming writer left unset (0 or 0xFFFFFFFF), or\n"
         << "  whose data size runs past the end of the file, is read to the end of the\n"
         << "  audio it holds; a WAV, AIFF or FLAC file cut off before the length its\n"
         << "  header declares is rendered as far as it goes. Either way a warning names\n"
         << "  the file and both durations, no silence is added after the audio, and\n"
         << "  --report gives declaredFrames (null when the header declares no length)\n"
         << "  and presentFrames. A file with no audio in it (no data, 0 samples), or in\n"
         << "  an encoding libsndfile cannot read, stops with exit status 1 and one line\n"
         << "  saying what the file is, and nothing is written.\n"
         << "\n"
         << "Outputs are written to hidden temporary files and renamed into place when\n"
         << "complete, so a failed run never leaves a partial file and never touches an\n"
         << "existing one; a write that fails (disk full, folder removed) stops that file\n"
         << "with the system's reason. Ctrl-C (SIGINT), SIGTERM or SIGHUP removes every\n"
         << "unfinished temporary file, keeps existing outputs and those a batch has\n"
         << "finished, prints one line and exits with 128 + the signal's number (130 for\n"
         << "Ctrl-C). The boost can lift peaks well above 0 dBFS, and integer and lossy\n"
         << "formats clip them: an output that goes beyond full scale says so on stderr\n"
         << "with the count and the peak level (--peak avoids it).\n"
         << "\n"
         << "Exit status: 0 done, 1 a render failed (files, formats, state), 2 bad command\n"
         << "line, 128 + N interrupted by signal N.\n";
    return text;
}

juce::String presetListText()
{
    int width = 0;
    for (const auto& preset : corvane::presetTable)
        width = std::max (width, juce::String (preset.name).length());

    juce::String text;
    for (const auto& preset : corvane::presetTable)
        text << juce::String (preset.name).paddedRight (' ', width + 2) << preset.description << "\n";
    return text;
}
} // namespace corvane::render
