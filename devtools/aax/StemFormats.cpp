/*
 * Builds one table of the stem formats this layer knows and answers lookups against it by format
 * value, by channel set and by position. The table is made on the first call to all() from a fixed
 * list whose order sets each format's value. Every lookup walks the table front to back and
 * returns the first match. Reordering the list therefore changes every format value and every
 * plug-in ID derived from it.
 */
#include "StemFormats.h"

namespace corvane::aax::stems
{
namespace
{
using Set = juce::AudioChannelSet;

// The framework's sets for these two arrived after the version we build against.
Set fivePointZeroPointTwo()
{
    return Set::channelSetWithChannels (
        { Set::left, Set::right, Set::centre, Set::leftSurround, Set::rightSurround, Set::topSideLeft, Set::topSideRight });
}

Set fivePointZeroPointFour()
{
    return Set::channelSetWithChannels ({ Set::left, Set::right, Set::centre, Set::leftSurround, Set::rightSurround, Set::topFrontLeft,
                                          Set::topFrontRight, Set::topRearLeft, Set::topRearRight });
}

std::vector<Entry> makeTable()
{
    // Order matters here: an entry's index becomes the upper half of its format value and, plus
    // one, its plug-in ID position, so inserting a set in the middle renumbers every set after it.
    const std::pair<const char*, Set> sets[] = {
        { "Mono", Set::mono() },
        { "Stereo", Set::stereo() },
        { "LCR", Set::createLCR() },
        { "LCRS", Set::createLCRS() },
        { "LRS", Set::createLRS() },
        { "Quad", Set::quadraphonic() },
        { "5.0", Set::create5point0() },
        { "5.1", Set::create5point1() },
        { "6.0", Set::create6point0() },
        { "6.1", Set::create6point1() },
        { "6.0 Music", Set::create6point0Music() },
        { "6.1 Music", Set::create6point1Music() },
        { "7.0 SDDS", Set::create7point0SDDS() },
        { "7.1 SDDS", Set::create7point1SDDS() },
        { "7.0 DTS", Set::create7point0() },
        { "7.1 DTS", Set::create7point1() },
        { "5.0.2", fivePointZeroPointTwo() },
        { "5.1.2", Set::create5point1point2() },
        { "5.0.4", fivePointZeroPointFour() },
        { "5.1.4", Set::create5point1point4() },
        { "7.0.2", Set::create7point0point2() },
        { "7.1.2", Set::create7point1point2() },
        { "7.0.4", Set::create7point0point4() },
        { "7.1.4", Set::create7point1point4() },
        { "7.1.6", Set::create7point1point6() },
        { "9.1.6", Set::create9point1point6() },
        { "Pentagonal", Set::pentagonal() },
        { "Hexagonal", Set::hexagonal() },
        { "Octagonal", Set::octagonal() },
        { "Ambisonics 1st order", Set::ambisonic (1) },
        { "Ambisonics 2nd order", Set::ambisonic (2) },
        { "Ambisonics 3rd order", Set::ambisonic (3) },
        { "Ambisonics 4th order", Set::ambisonic (4) },
        { "Ambisonics 5th order", Set::ambisonic (5) },
    };

    std::vector<Entry> table;
    StemFormat position = 0;

    // Example: "5.1" sits at position 7 with six channels, giving (7 << 16) | 6 = 0x00070006; the
    // lower half comes from the set's own size, so it always matches the channel count.
    for (const auto& [name, set] : sets)
        table.push_back ({ (position++ << 16) | StemFormat (set.size()), name, set });

    return table;
}
} // namespace

const std::vector<Entry>& all()
{
    // A function-local static is built once, on the first call, and the language makes that
    // construction thread-safe; the returned reference stays valid for the rest of the program.
    static const std::vector<Entry> table = makeTable();
    return table;
}

std::optional<juce::AudioChannelSet> channelSetFor (StemFormat format)
{
    for (const auto& entry : all())
        if (entry.format == format)
            return entry.channels;

    return std::nullopt;
}

std::optional<StemFormat> formatFor (const juce::AudioChannelSet& channels)
{
    for (const auto& entry : all())
        if (entry.channels == channels)
            return entry.format;

    return std::nullopt;
}

const char* nameOf (StemFormat format)
{
    for (const auto& entry : all())
        if (entry.format == format)
            return entry.name;

    return "";
}

std::optional<int> channelSetPosition (const juce::AudioChannelSet& channels)
{
    // A disabled bus takes position 0, which is why table entries are counted from 1.
    if (channels.isDisabled())
        return 0;

    const auto& table = all();

    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].channels == channels)
            return static_cast<int> (i) + 1;

    return std::nullopt;
}

std::optional<FourCC> plugInIdFor (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output, bool audioSuite)
{
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr int alphabetSize = static_cast<int> (sizeof (alphabet) - 1);

    const auto inputPosition = channelSetPosition (input);
    const auto outputPosition = channelSetPosition (output);

    // Each position must index the 62-character alphabet; the table's 34 entries reach at most 34,
    // so in practice only sets outside the table are refused.
    if (!inputPosition || !outputPosition || *inputPosition >= alphabetSize || *outputPosition >= alphabetSize)
        return std::nullopt;

    // Example: mono in and stereo out, native: positions 1 and 2 pick 'b' and 'c', giving "jcbc";
    // the trailing zero ends the string for fourCC.
    const char code[5] = { 'j', audioSuite ? 'y' : 'c', alphabet[*inputPosition], alphabet[*outputPosition], 0 };
    return fourCC (code);
}
} // namespace corvane::aax::stems
