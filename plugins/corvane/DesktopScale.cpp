// The framework reads the X server through its own symbols; its X11 declarations
// come with the X headers, asked for before its header is first included.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "DesktopScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdint>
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

// The X connection of the host's GDK, where the host has one (GTK 2 and 3 name it
// alike); called on the host's thread, the one GDK runs on.
::Display* hostGdkDisplay()
{
    using GetDisplay = ::Display* (*)();
    static const auto getDisplay = reinterpret_cast<GetDisplay> (dlsym (RTLD_DEFAULT, "gdk_x11_get_default_xdisplay"));
    return getDisplay != nullptr ? getDisplay() : nullptr;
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

void hintEmbeddedSize ([[maybe_unused]] void* nativeWindow, [[maybe_unused]] int width, [[maybe_unused]] int height)
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr || nativeWindow == nullptr)
        return;

    // The size it asks for, and the size to fall back on; no limits, as a host
    // that measures in scaled pixels would read them as those too.
    XSizeHints hints{};
    hints.flags = USSize | PBaseSize;
    hints.width = hints.base_width = width;
    hints.height = hints.base_height = height;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x11 = juce::X11Symbols::getInstance();
    x11->xSetWMNormalHints (display, static_cast<::Window> (reinterpret_cast<std::uintptr_t> (nativeWindow)), &hints);
    x11->xFlush (display);
#endif
}

bool keepWindowSize ([[maybe_unused]] void* nativeWindow, [[maybe_unused]] int width, [[maybe_unused]] int height)
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr || nativeWindow == nullptr || width <= 0 || height <= 0)
        return false;

    const auto window = static_cast<::Window> (reinterpret_cast<std::uintptr_t> (nativeWindow));
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x11 = juce::X11Symbols::getInstance();
    ::Window root{};
    int x = 0, y = 0;
    unsigned int shownWidth = 0, shownHeight = 0, border = 0, depth = 0;

    if (x11->xGetGeometry (display, window, &root, &x, &y, &shownWidth, &shownHeight, &border, &depth) == 0)
        return false;

    if (shownWidth != static_cast<unsigned int> (width) || shownHeight != static_cast<unsigned int> (height))
    {
        // A host's window may redirect its children's requests to change size and
        // drop them (jalv 1.6.8 with GTK 3.24.49): such a request goes through the
        // host's own connection, where there is one.
        auto* host = hostGdkDisplay();
        x11->xResizeWindow (host != nullptr ? host : display, window, static_cast<unsigned int> (width),
                            static_cast<unsigned int> (height));
        x11->xFlush (host != nullptr ? host : display);
        return true;
    }
#endif
    return false;
}

bool parentSmallerThan ([[maybe_unused]] void* nativeWindow, [[maybe_unused]] int width, [[maybe_unused]] int height)
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr || nativeWindow == nullptr)
        return false;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x11 = juce::X11Symbols::getInstance();
    ::Window root{}, parent{};
    ::Window* children = nullptr;
    unsigned int numChildren = 0;

    if (x11->xQueryTree (display, static_cast<::Window> (reinterpret_cast<std::uintptr_t> (nativeWindow)), &root, &parent, &children,
                         &numChildren) == 0)
        return false;

    if (children != nullptr)
        x11->xFree (children);

    int x = 0, y = 0;
    unsigned int parentWidth = 0, parentHeight = 0, border = 0, depth = 0;

    if (parent == 0 || parent == root ||
        x11->xGetGeometry (display, parent, &root, &x, &y, &parentWidth, &parentHeight, &border, &depth) == 0)
        return false;

    return static_cast<int> (parentWidth) < width || static_cast<int> (parentHeight) < height;
#else
    return false;
#endif
}
} // namespace corvane
