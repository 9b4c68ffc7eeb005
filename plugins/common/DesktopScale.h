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

// A scale a window can be drawn at: positive, finite and within reason.
bool isUsableScale (float scale) noexcept;
} // namespace corvane
