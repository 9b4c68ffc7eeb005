#pragma once

#include <optional>

namespace corvane
{
// The scale the user's desktop asks windows to be drawn at, where it says one:
// GDK_SCALE (what GTK hosts follow), else the X resources' Xft.dpi over 96. None
// where neither is set (the framework's own display scale then stands), and never
// outside X11.
std::optional<float> desktopScale();

// The whole-number scale GTK draws its own windows at (GDK_SCALE, else its settings
// daemon's): a GTK host measures what it embeds in pixels of this size.
std::optional<float> gtkWindowScale();

// Names the size a host that embeds the window should make room for, in the
// host's pixels, where GTK's embedding looks for it (the window's size hints).
void hintEmbeddedSize (void* nativeWindow, int width, int height);

// Gives the window the size in pixels it should have, where a host sized it behind
// the framework's back (GTK's embedding sizes it by the room, in its scaled pixels).
// True where it had to.
bool keepWindowSize (void* nativeWindow, int width, int height);

// Whether the window the host gave as the parent is smaller than this size in
// pixels (false where it cannot be told).
bool parentSmallerThan (void* nativeWindow, int width, int height);

// A scale a window can be drawn at: positive, finite and within reason.
bool isUsableScale (float scale) noexcept;
} // namespace corvane
