#pragma once

#include "StateFormat.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// The saved-state block as hosts keep it: the framework's binary-wrapped XML
// ("VC2!", a 32-bit little-endian text length, the text, a zero byte). Reading one
// is the only way in for saved data, for the plug-ins and the tools alike.
namespace corvane::state
{
inline constexpr char versionAttribute[] = "version";

// A tree whose written form holds more markup than this is refused: the
// framework's parser and tree recurse once per level of nesting. A saved block
// has 12 '<'.
inline constexpr std::ptrdiff_t maxMarkupCharacters = 512;

// The element of a block, or null when the block is refused: too short, another
// magic number, a length of 0 or less, text the framework's parser cannot take
// safely or that does not parse, another root, or (for a versioned format) a
// version that is not a whole number from 1 to the format's: a newer plug-in's
// state is left alone rather than half understood. The text ends at the length
// field, the end of the data or its first zero byte, whichever comes first.
std::unique_ptr<juce::XmlElement> readBlock (const void* data, int sizeInBytes, const StateFormat& format = corvaneFormat);

// The block of an element, byte for byte as the plug-in's processor writes it
// (replacing whatever destData held).
void writeBlock (const juce::XmlElement& xml, juce::MemoryBlock& destData);
} // namespace corvane::state
