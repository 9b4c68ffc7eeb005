#include "XErrors.h"

#include <X11/Xlib.h>

#include <atomic>

namespace testsupport
{
namespace
{
std::atomic<int> errors{ 0 };

int countError (Display*, XErrorEvent*)
{
    ++errors;
    return 0;
}
} // namespace

void installTolerantXErrorHandler() { XSetErrorHandler (countError); }

int xErrorCount() { return errors.load(); }
} // namespace testsupport
