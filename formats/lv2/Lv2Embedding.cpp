// The framework reads the X server through its own symbols; its X11 declarations
// come with the X headers, asked for before its header is first included.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "Lv2Embedding.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <dlfcn.h>

namespace corvane::lv2
{
namespace
{
::Window windowOf (void* nativeWindow) { return static_cast<::Window> (reinterpret_cast<std::uintptr_t> (nativeWindow)); }

// The X connection of the host's GDK, where the host has one (GTK 2 and 3 name it
// alike); called on the host's thread, the one GDK runs on.
::Display* hostGdkDisplay()
{
    using GetDisplay = ::Display* (*)();
    static const auto getDisplay = reinterpret_cast<GetDisplay> (dlsym (RTLD_DEFAULT, "gdk_x11_get_default_xdisplay"));
    return getDisplay != nullptr ? getDisplay() : nullptr;
}

void setSizeHints (void* nativeWindow, XSizeHints& hints)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr || nativeWindow == nullptr)
        return;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x11 = juce::X11Symbols::getInstance();
    x11->xSetWMNormalHints (display, windowOf (nativeWindow), &hints);
    x11->xFlush (display);
}
} // namespace

void hintEmbeddedSize (void* nativeWindow, int width, int height)
{
    // The size it asks for, and the size to fall back on; no limits, as a host
    // that measures in scaled pixels would read them as those too.
    XSizeHints hints{};
    hints.flags = USSize | PBaseSize;
    hints.width = hints.base_width = width;
    hints.height = hints.base_height = height;
    setSizeHints (nativeWindow, hints);
}

void hintEmbeddedSize (void* nativeWindow, int width, int height, juce::Point<int> smallest, juce::Point<int> largest)
{
    XSizeHints hints{};
    hints.flags = USSize | PBaseSize | PMinSize | PMaxSize;
    hints.width = hints.base_width = width;
    hints.height = hints.base_height = height;
    hints.min_width = smallest.x;
    hints.min_height = smallest.y;
    hints.max_width = largest.x;
    hints.max_height = largest.y;
    setSizeHints (nativeWindow, hints);
}

bool hasSizeLimits (void* nativeWindow)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr || nativeWindow == nullptr)
        return false;

    // The property's first field is the flags.
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x11 = juce::X11Symbols::getInstance();
    ::Atom type{};
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;

    if (x11->xGetWindowProperty (display, windowOf (nativeWindow), XA_WM_NORMAL_HINTS, 0, 1, False, XA_WM_SIZE_HINTS, &type, &format,
                                 &count, &remaining, &data) != Success)
        return false;

    const bool limited = data != nullptr && format == 32 && count == 1 && (*reinterpret_cast<long*> (data) & PMinSize) != 0;

    if (data != nullptr)
        x11->xFree (data);

    return limited;
}

bool keepWindowSize (void* nativeWindow, int width, int height)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr || nativeWindow == nullptr || width <= 0 || height <= 0)
        return false;

    const auto window = windowOf (nativeWindow);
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
    return false;
}

bool parentSmallerThan (void* nativeWindow, int width, int height)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr || nativeWindow == nullptr)
        return false;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x11 = juce::X11Symbols::getInstance();
    ::Window root{}, parent{};
    ::Window* children = nullptr;
    unsigned int numChildren = 0;

    if (x11->xQueryTree (display, windowOf (nativeWindow), &root, &parent, &children, &numChildren) == 0)
        return false;

    if (children != nullptr)
        x11->xFree (children);

    int x = 0, y = 0;
    unsigned int parentWidth = 0, parentHeight = 0, border = 0, depth = 0;

    if (parent == 0 || parent == root ||
        x11->xGetGeometry (display, parent, &root, &x, &y, &parentWidth, &parentHeight, &border, &depth) == 0)
        return false;

    return static_cast<int> (parentWidth) < width || static_cast<int> (parentHeight) < height;
}
} // namespace corvane::lv2
