#pragma once

namespace testsupport
{
// A process that opens windows must survive X protocol errors, as every host does: without
// a window manager some atoms the framework asks for do not exist, and Xlib's
// default handler would end the process. Errors are counted instead.
void installTolerantXErrorHandler();
int xErrorCount();
} // namespace testsupport
