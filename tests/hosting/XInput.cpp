/*
 * Fakes pointer and keyboard input through the XTest extension on a display connection of its own,
 * which the constructor opens and the destructor closes. Each low-level step (moveTo, button, key)
 * sends one event, waits with XSync until the server has handled it, and then runs settle. The
 * gestures are built only from these steps, so settle runs once per event. The event methods use
 * the display as it is, so callers check isAvailable first.
 */
#include "XInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace hosting
{
namespace
{
// The header keeps the display as void* and does not include Xlib, so each call casts it back
// here.
Display* asDisplay (void* display) { return static_cast<Display*> (display); }
} // namespace

XInput::XInput (std::function<void()> settleAfterEachEvent) : settle (std::move (settleAfterEachEvent))
{
    display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // The version numbers are thrown away: the only question is whether the server reports the
    // extension.
    available = XTestQueryExtension (asDisplay (display), &eventBase, &errorBase, &major, &minor) != 0;
}

XInput::~XInput()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

bool XInput::isAvailable() const { return available; }

void XInput::moveTo (int x, int y)
{
    // A screen number of -1 means the current screen, and the position is absolute in that
    // screen's coordinates.
    XTestFakeMotionEvent (asDisplay (display), -1, x, y, CurrentTime);
    XSync (asDisplay (display), False);
    settle();
}

void XInput::button (bool down)
{
    XTestFakeButtonEvent (asDisplay (display), Button1, down ? True : False, CurrentTime);
    XSync (asDisplay (display), False);
    settle();
}

void XInput::click (int x, int y)
{
    moveTo (x, y);
    button (true);
    button (false);
}

void XInput::doubleClick (int x, int y)
{
    click (x, y);
    button (true);
    button (false);
}

void XInput::drag (int x, int y, int toX, int toY, int steps)
{
    moveTo (x, y);
    button (true);

    // Integer steps: from (0,0) to (10,5) in 4 steps this gives (2,1), (5,2), (7,3), (10,5), and
    // the last step lands on the target because i equals steps.
    for (int i = 1; i <= steps; ++i)
        moveTo (x + (toX - x) * i / steps, y + (toY - y) * i / steps);

    button (false);
}

void XInput::key (unsigned long keysym, bool down)
{
    // XKeysymToKeycode gives 0 when the current keyboard map has no key for the keysym.
    const auto code = XKeysymToKeycode (asDisplay (display), static_cast<KeySym> (keysym));
    XTestFakeKeyEvent (asDisplay (display), code, down ? True : False, CurrentTime);
    XSync (asDisplay (display), False);
    settle();
}

void XInput::type (const std::string& text)
{
    // Digits, '-' and '.' are Latin-1 characters, whose keysyms are their codes.
    for (const char c : text)
    {
        // The cast through unsigned char keeps bytes above 127 positive, and '5' becomes keysym
        // 0x35, which is XK_5.
        key (static_cast<unsigned char> (c), true);
        key (static_cast<unsigned char> (c), false);
    }
}

void XInput::press (Key which, bool withShift)
{
    const unsigned long keysym = which == Key::returnKey   ? XK_Return
                                 : which == Key::escapeKey ? XK_Escape
                                 : which == Key::tabKey    ? XK_Tab
                                 : which == Key::upKey     ? XK_Up
                                                           : XK_Down;
    // Shift goes down before the key and comes up after the key's release, so the key event
    // arrives while Shift is held.
    if (withShift)
        key (XK_Shift_L, true);

    key (keysym, true);
    key (keysym, false);

    if (withShift)
        key (XK_Shift_L, false);
}
} // namespace hosting
