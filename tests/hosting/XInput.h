#pragma once

#include <functional>
#include <string>

namespace hosting
{
// A user's pointer and keyboard, through the X server's test extension: the
// events reach whichever window is under the pointer or has the input focus,
// whatever process owns it, as real input does. After each event the server has
// it and `settle` runs (a turn of the host's message loop, say).
class XInput
{
public:
    explicit XInput (std::function<void()> settle);
    ~XInput();

    // False when there is no display or it lacks the test extension.
    bool isAvailable() const;

    void moveTo (int x, int y);
    void click (int x, int y);
    void doubleClick (int x, int y);
    // Presses at (x, y), moves in steps to (toX, toY) and lets go.
    void drag (int x, int y, int toX, int toY, int steps);

    // Digits, '-', '.', and the named keys below.
    void type (const std::string& text);
    enum class Key
    {
        returnKey,
        escapeKey,
        tabKey,
        upKey,
        downKey
    };
    void press (Key key, bool withShift = false);

private:
    void button (bool down);
    void key (unsigned long keysym, bool down);

    std::function<void()> settle;
    void* display = nullptr;
    bool available = false;
};
} // namespace hosting
