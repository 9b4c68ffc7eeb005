// Stands in for the window manager the test display does not run.
//   hold <ready file>  interns the protocol atoms a window manager would (the
//                      framework only looks them up, and without them it cannot
//                      be asked to close), touches the ready file, and stays
//                      connected until terminated, so the server keeps them.
//   close <window id>  asks a window to close as a close button does: a
//                      WM_DELETE_WINDOW client message.
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace
{
int hold (Display* display, const char* readyFile)
{
    const char* names[] = { "WM_PROTOCOLS",    "WM_DELETE_WINDOW",    "WM_TAKE_FOCUS",       "WM_STATE",
                            "WM_CHANGE_STATE", "_NET_WM_PING",        "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                            "_NET_WM_STATE",   "_NET_WM_STATE_HIDDEN" };

    for (const auto* name : names)
        XInternAtom (display, name, False);

    XSync (display, False);

    if (auto* file = std::fopen (readyFile, "w"))
        std::fclose (file);

    for (;;)
        pause(); // until the test's script terminates us
}

int close (Display* display, const char* windowId)
{
    const auto window = static_cast<Window> (std::strtoul (windowId, nullptr, 0));
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long> (XInternAtom (display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;

    const Status sent = XSendEvent (display, window, False, NoEventMask, &event);
    XSync (display, False);
    return sent != 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3 || (std::strcmp (argv[1], "hold") != 0 && std::strcmp (argv[1], "close") != 0))
    {
        std::fprintf (stderr, "usage: %s hold <ready file> | close <window id>\n", argv[0]);
        return 2;
    }

    // A busy server may refuse a connection for a moment; try for a few seconds.
    Display* display = nullptr;

    for (int attempt = 0; attempt < 50 && display == nullptr; ++attempt)
    {
        display = XOpenDisplay (nullptr);

        if (display == nullptr)
            usleep (100000);
    }

    if (display == nullptr)
    {
        std::fprintf (stderr, "cannot open the display\n");
        return 1;
    }

    const int result = std::strcmp (argv[1], "hold") == 0 ? hold (display, argv[2]) : close (display, argv[2]);
    XCloseDisplay (display);
    return result;
}
