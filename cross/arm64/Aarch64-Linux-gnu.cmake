# Cross toolchain for 64-bit ARM Linux: Debian's aarch64-linux-gnu compiler with
# the arm64 libraries of Debian's multiarch (cross/arm64/deps.sh installs both). The
# binaries are ordinary Debian arm64 ones, dynamically linked like the native build.
# Test programs, and any tool the build runs, go through qemu-user; the arm64
# dynamic loader and libraries sit where multiarch puts them, so it needs no sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_STRIP aarch64-linux-gnu-strip CACHE FILEPATH "")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)

# Multiarch keeps arm64 libraries in /usr/lib/aarch64-linux-gnu (found through the
# library architecture above) and shares /usr/include; pkg-config must read the
# arm64 .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
