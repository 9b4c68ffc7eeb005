#pragma once

#include <optional>

namespace corvane
{
// The scale the user's desktop asks windows to be drawn at, where it says one:
// GDK_SCALE (what GTK hosts follow), else the X resources' Xft.dpi over 96. None
// where neither is set (the framework's own display scale then stands), and never
// outside X11.
std::optional<float> desktopScale();

// A scale a window can be drawn at: positive, finite and within reason.
bool isUsableScale (float scale) noexcept;
} // namespace corvane
