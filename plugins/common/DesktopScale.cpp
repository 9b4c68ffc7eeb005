// The framework reads the X server through its own symbols; its X11 declarations
// come with the X headers, asked for before its header is first included.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "DesktopScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdlib>

#if JUCE_LINUX || JUCE_BSD
#include <dlfcn.h>
#endif

namespace corvane
{
bool isUsableScale (float scale) noexcept { return std::isfinite (scale) && scale >= 0.5f && scale <= 8.0f; }

#if JUCE_LINUX || JUCE_BSD
namespace
{
std::optional<float> usable (float scale) { return isUsableScale (scale) ? std::optional<float> (scale) : std::nullopt; }

// GTK's window scale from its settings daemon (what GNOME's scaling sets).
std::optional<float> gdkWindowScalingFactor()
{
    auto* settings = juce::XWindowSystem::getInstance()->getXSettings();

    if (settings == nullptr)
        return std::nullopt;

    const auto setting = settings->getSetting (juce::XWindowSystem::getWindowScalingFactorSettingName());
    return setting.isValid() && setting.integerValue > 0 ? usable (static_cast<float> (setting.integerValue)) : std::nullopt;
}

// Xft.dpi from the X resources on the root window, as xrdb sets them.
std::optional<float> xftDpiScale()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr)
        return std::nullopt;

    juce::String resources;
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        const auto atom = juce::XWindowSystemUtilities::Atoms::getIfExists (display, "RESOURCE_MANAGER");

        if (atom == None)
            return std::nullopt;

        const auto root = juce::X11Symbols::getInstance()->xRootWindow (display, juce::X11Symbols::getInstance()->xDefaultScreen (display));
        const juce::XWindowSystemUtilities::GetXProperty property (display, root, atom, 0, 1L << 16, false, XA_STRING);

        if (!property.success || property.data == nullptr || property.actualFormat != 8)
            return std::nullopt;

        resources = juce::String::fromUTF8 (reinterpret_cast<const char*> (property.data), static_cast<int> (property.numItems));
    }

    for (const auto& line : juce::StringArray::fromLines (resources))
        if (line.trimStart().startsWith ("Xft.dpi:"))
            return usable (line.fromFirstOccurrenceOf (":", false, false).trim().getFloatValue() / 96.0f);

    return std::nullopt;
}
} // namespace
#endif

std::optional<float> gtkWindowScale()
{
#if JUCE_LINUX || JUCE_BSD
    if (const auto* gdkScale = std::getenv ("GDK_SCALE"); gdkScale != nullptr && *gdkScale != 0)
        if (const auto scale = usable (juce::String (gdkScale).getFloatValue()))
            return scale;

    return gdkWindowScalingFactor();
#else
    return std::nullopt;
#endif
}

std::optional<float> desktopScale()
{
#if JUCE_LINUX || JUCE_BSD
    if (const auto scale = gtkWindowScale())
        return scale;

    return xftDpiScale();
#else
    return std::nullopt;
#endif
}
} // namespace corvane
