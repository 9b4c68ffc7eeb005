#include "PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr juce::uint32 xmlBlockMagic = 0x21324356;

// The type valueTreeState was built with. Compared against a constant rather than
// the live tree, which another thread may be replacing.
constexpr const char* stateType = "PARAMETERS";

const juce::Identifier idProperty{ "id" };
const juce::Identifier valueProperty{ "value" };

// Well-formed UTF-8: no stray or missing continuation bytes, overlong forms,
// surrogates or values past U+10FFFF.
bool isWellFormedUtf8 (const unsigned char* text, size_t size) noexcept
{
    for (size_t i = 0; i < size;)
    {
        const auto lead = text[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t extra = 0;
        unsigned low = 0x80, high = 0xbf; // the second byte's bounds

        if (lead >= 0xc2 && lead <= 0xdf)
        {
            extra = 1;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            extra = 2;
            low = lead == 0xe0 ? 0xa0u : 0x80u;
            high = lead == 0xed ? 0x9fu : 0xbfu;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            extra = 3;
            low = lead == 0xf0 ? 0x90u : 0x80u;
            high = lead == 0xf4 ? 0x8fu : 0xbfu;
        }
        else
        {
            return false;
        }

        if (size - i <= extra || text[i + 1] < low || text[i + 1] > high)
            return false;

        for (size_t k = 2; k <= extra; ++k)
            if ((text[i + k] & 0xc0) != 0x80)
                return false;

        i += extra + 1;
    }

    return true;
}

constexpr std::ptrdiff_t maxMarkupCharacters = 512;

// Texts the framework's parser mishandles, none of which a save ever writes; they
// count as texts that do not parse.
bool parserCanTake (std::string_view text)
{
    // Malformed UTF-8: the parser steps over a multi-byte sequence by its lead
    // byte alone and would read past the text's end.
    if (!isWellFormedUtf8 (reinterpret_cast<const unsigned char*> (text.data()), text.size()))
        return false;

    // Too much markup: the parser, the tree built from it and their destructors
    // recurse once per level of nesting, which a stack cannot hold without bound.
    // Every level opens with '<'; a saved block has 12 of them.
    if (std::count (text.begin(), text.end(), '<') > maxMarkupCharacters)
        return false;

    // A processing instruction anywhere but at the very start (the declaration):
    // followed by text inside an element, it makes the parser loop forever.
    if (text.find ("<?", 1) != std::string_view::npos)
        return false;

    // A document type declaration: its entities expand recursively without bound.
    if (text.find ("<!DOCTYPE") != std::string_view::npos)
        return false;

    // "&<": the parser takes an unknown entity's name as its text and parses a name
    // that starts with '<' as markup, which leads to the next fault at its end.
    if (text.find ("&<") != std::string_view::npos)
        return false;

    // A hexadecimal character reference cut by the end of the text: the parser
    // steps past the terminator.
    const auto ampersand = text.rfind ('&');

    if (ampersand != std::string_view::npos)
    {
        const auto tail = text.substr (ampersand + 1);

        if (tail.size() >= 2 && tail[0] == '#' && (tail[1] == 'x' || tail[1] == 'X') &&
            tail.find_first_not_of ("0123456789abcdefABCDEF", 2) == std::string_view::npos)
            return false;
    }

    return true;
}

// Reads the framework's binary-wrapped XML. The text ends at the length field, the
// end of the data or its first zero byte, whichever comes first.
std::unique_ptr<juce::XmlElement> xmlFromBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 9)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != xmlBlockMagic)
        return {};

    const auto length = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (length <= 0)
        return {};

    const std::string_view available (bytes + 8, static_cast<size_t> (juce::jmin (length, sizeInBytes - 8)));
    const auto text = available.substr (0, available.find ('\0'));

    if (text.empty() || !parserCanTake (text))
        return {};

    return juce::parseXML (juce::String (juce::CharPointer_UTF8 (text.data()), juce::CharPointer_UTF8 (text.data() + text.size())));
}

// Whether a restored tree, with the nodes the restore adds, may become the state:
// - no node may hold two properties of one name, from an element that repeats an
//   attribute (or gives it plain and as "base64:"). XML does not allow that, and
//   the container would read the first while saves keep only the last;
// - written out, it may hold no more markup than a restore accepts, so that every
//   saved block restores again. An element with children is written with two '<'.
bool isRestorable (const juce::ValueTree& root)
{
    std::vector<juce::ValueTree> pending{ root };
    std::vector<const void*> names; // pooled: one name, one address
    std::ptrdiff_t markup = 1;      // the declaration

    while (!pending.empty())
    {
        const auto node = pending.back();
        pending.pop_back();
        names.clear();

        for (int i = 0; i < node.getNumProperties(); ++i)
            names.push_back (node.getPropertyName (i).getCharPointer().getAddress());

        std::sort (names.begin(), names.end());

        if (std::adjacent_find (names.begin(), names.end()) != names.end())
            return false;

        markup += node.getNumChildren() > 0 ? 2 : 1;

        if (markup > maxMarkupCharacters)
            return false;

        for (const auto& child : node)
            pending.push_back (child);
    }

    return true;
}

// The framework's number reader overflows an int on an exponent of more than nine
// significant digits. Such an exponent puts any number far outside every range, as
// 400 does, so each one is shortened to that; the text is otherwise unchanged.
juce::String withShortExponents (const juce::String& text)
{
    const auto in = text.toStdString();
    std::string out;
    bool changed = false;

    for (size_t i = 0; i < in.size();)
    {
        const char c = in[i++];
        out += c;

        if (c != 'e' && c != 'E')
            continue;

        auto end = i < in.size() && (in[i] == '+' || in[i] == '-') ? i + 1 : i;
        auto significant = end;

        while (significant < in.size() && in[significant] == '0')
            ++significant;

        end = significant;

        while (end < in.size() && in[end] >= '0' && in[end] <= '9')
            ++end;

        if (end - significant > 9)
        {
            out.append (in, i, significant - i).append ("400");
            changed = true;
            i = end;
        }
    }

    return changed ? juce::String (juce::CharPointer_UTF8 (out.c_str())) : text;
}

// Fixes the places where the container would not do what a restore must:
// - its number reader has undefined behaviour on over-long exponents (see above);
// - it reads "nan" as a number and would hand NaN to the parameter, which then
//   leaves its range; such a text reads as 0 here, like any text without a number;
// - it resets a parameter that no node names to its default, because the node it
//   appends carries no value. Appending those nodes here, in the container's
//   identifier order and with the current values, keeps the values, and saves
//   then record them.
void prepareRestoredTree (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters,
                          const juce::Array<juce::AudioProcessorParameter*>& all)
{
    juce::StringArray named;

    for (auto child : tree)
    {
        const auto id = child[idProperty].toString();

        if (parameters.getParameter (id) == nullptr)
            continue;

        named.addIfNotAlreadyThere (id);

        if (!child.hasProperty (valueProperty))
            continue;

        if (const auto& value = child[valueProperty]; value.isString())
            child.setProperty (valueProperty, withShortExponents (value.toString()), nullptr);

        if (std::isnan (static_cast<double> (child[valueProperty])))
            child.setProperty (valueProperty, "0", nullptr);
    }

    juce::StringArray unnamed;

    for (auto* parameter : all)
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (!named.contains (withId->paramID))
                unnamed.add (withId->paramID);

    std::sort (unnamed.begin(), unnamed.end(), [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });

    for (const auto& id : unnamed)
    {
        juce::ValueTree node{ "PARAM" };
        node.setProperty (idProperty, id, nullptr);
        node.setProperty (valueProperty, static_cast<double> (parameters.getRawParameterValue (id)->load()), nullptr);
        tree.appendChild (node, nullptr);
    }
}
} // namespace

void CorvaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = valueTreeState.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void CorvaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = xmlFromBlock (data, sizeInBytes);

    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase (stateType))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    prepareRestoredTree (tree, valueTreeState, getParameters());

    if (isRestorable (tree))
        valueTreeState.replaceState (tree);
}
