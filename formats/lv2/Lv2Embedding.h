#pragma once

#include <juce_graphics/juce_graphics.h>

// What an LV2 UI embedded in a host's X11 window does beyond the framework: hosts
// that measure in their own scaled pixels, and hosts that lose track of its size.
namespace corvane::lv2
{
// Names the size a host that embeds the window should make room for, in the
// host's pixels, where GTK's embedding looks for it (the window's size hints),
// and, for a window the host may resize, the smallest and largest sizes.
void hintEmbeddedSize (void* nativeWindow, int width, int height);
void hintEmbeddedSize (void* nativeWindow, int width, int height, juce::Point<int> smallest, juce::Point<int> largest);

// Whether the window's size hints still name a smallest size (the framework replaces
// the hints whenever it sets the window's bounds, from 8.0 also after it was shown).
bool hasSizeLimits (void* nativeWindow);

// Gives the window the size in pixels it should have, where a host sized it behind
// the framework's back (GTK's embedding sizes it by the room, in its scaled pixels).
// True where it had to.
bool keepWindowSize (void* nativeWindow, int width, int height);

// Whether the window the host gave as the parent is smaller than this size in
// pixels (false where it cannot be told).
bool parentSmallerThan (void* nativeWindow, int width, int height);
} // namespace corvane::lv2
