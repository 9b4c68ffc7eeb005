#include "StateBlock.h"

#include <algorithm>
#include <string_view>

namespace corvane::state
{
namespace
{
constexpr juce::uint32 xmlBlockMagic = 0x21324356;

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

// Digits only, no sign or spaces, as a save writes it.
bool hasKnownVersion (const juce::XmlElement& root, int newest)
{
    const auto text = root.getStringAttribute (versionAttribute);

    if (text.isEmpty() || text.length() > 4 || !text.containsOnly ("0123456789"))
        return false;

    const int version = text.getIntValue();
    return version >= 1 && version <= newest;
}
} // namespace

std::unique_ptr<juce::XmlElement> readBlock (const void* data, int sizeInBytes, const StateFormat& format)
{
    auto xml = xmlFromBlock (data, sizeInBytes);

    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase (format.rootType))
        return {};

    if (format.version > 0 && !hasKnownVersion (*xml, format.version))
        return {};

    return xml;
}

void writeBlock (const juce::XmlElement& xml, juce::MemoryBlock& destData)
{
    {
        juce::MemoryOutputStream out (destData, false);
        out.writeInt (static_cast<int> (xmlBlockMagic));
        out.writeInt (0);
        xml.writeTo (out, juce::XmlElement::TextFormat().singleLine());
        out.writeByte (0);
    }

    // The length field counts the text, without the header and the closing zero.
    const auto length = static_cast<juce::uint32> (destData.getSize() - 9);
    const auto littleEndian = juce::ByteOrder::swapIfBigEndian (length);
    destData.copyFrom (&littleEndian, 4, sizeof (littleEndian));
}
} // namespace corvane::state
