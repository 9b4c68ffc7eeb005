#pragma once

#include <string>
#include <vector>

namespace render_test
{
// The command that starts the renderer. A cross build's tests start it through the
// build's emulator: a program run by qemu-user cannot start another target program
// itself. (Under Wine, Windows programs start each other as they are.)
inline std::vector<std::string> renderCommand()
{
#ifdef CORVANE_RENDER_EMULATOR
    return { CORVANE_RENDER_EMULATOR, CORVANE_RENDER_EXE };
#else
    return { CORVANE_RENDER_EXE };
#endif
}
} // namespace render_test
