#!/usr/bin/env bash
# The Windows build's tests, under Wine in the build's own prefix:
#   1. the cross-built GoogleTest suites and the hosting tests, through ctest and the
#      toolchain's emulator (the editor at a host's content scale on an Xvfb of its
#      own, in a prefix of its own: tests/windows/CMakeLists.txt);
#   2. the Windows renderer against the Linux one on the demo loop;
#   3. the shipped binaries: static runtime, version resource;
#   4. the installer: silent install, the installed plug-in hosted, silent uninstall;
#   5. the Standalone app on a desktop scaled by 2.
#   cross/windows/test.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR [RENDER FLAGS...]
# Expects `make windows` and the Linux renderer and demo-loop tool to be built.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(cd "$1" && pwd)
linux=$(cd "$2" && pwd)
shift 2
jobs=${JOBS:-2}
build=$out/corvane
prefix=$out/wine

"$root/cross/windows/build.sh" "$out" dsp_tests processor_thread_tests processor_tests state_thread_tests \
  render_tests preset_files_tests studio_tests studio_thread_tests studio_plugin_tests windows_hosting_tests windows_scale_tests

# One persistent server for every run spares each Wine start about 3 s; it is
# ended on the way out, so it cannot outlive the build folder.
"$root/cross/windows/wine-run.sh" "$prefix" cmd /c exit
trap 'WINEPREFIX=$prefix wineserver -k 2>/dev/null || true' EXIT

echo "== Codec libraries built from Debian's sources, as the archive served them"
cat "$out/deps/versions"

echo "== GoogleTest suites under Wine"
# Two of the renderer's refusals are POSIX-only: a symbolic link onto the input
# (creating one needs extra rights on Windows) and a folder under /proc.
(cd "$build" && ctest --output-on-failure -j "$jobs" -E 'RenderRefuses.*/(OutputIsALinkToInput|OutputFolderRefusesFiles)')

echo "== Windows renderer against the Linux renderer (demo loop)"
"$root/tests/windows/render-matches-linux.sh" "$prefix" "$build" "$linux" "$out/render-check" "$@"

define() { sed -n "s/^!define $1 \"\(.*\)\"$/\1/p" "$build/generated/identity.nsh"; }
echo "== Shipped binaries: imports and version resources"
stage=$out/stage/$(define PRODUCT)-$(define VERSION)-win64
"$root/tests/windows/binaries-check.sh" "$(define PRODUCT)" "$(define COMPANY)" "$(define VERSION)" \
  "$stage/$(define PRODUCT).exe" "$stage/corvane-render.exe" \
  "$stage/VST3/$(define PRODUCT).vst3/Contents/x86_64-win/$(define PRODUCT).vst3"
"$root/tests/windows/binaries-check.sh" "$(define STUDIO_PRODUCT)" "$(define COMPANY)" "$(define VERSION)" \
  "$stage/VST3/$(define STUDIO_FILE).vst3/Contents/x86_64-win/$(define STUDIO_FILE).vst3"

echo "== Installer: silent install, hosted, silent uninstall"
"$root/tests/windows/installer-roundtrip.sh" "$prefix" \
  "$out/dist/$(define PRODUCT)-$(define VERSION)-win64-setup.exe" \
  "$build/tests/windows/windows_hosting_tests.exe" "$(define PRODUCT)" "$(define COMPANY)" "$(define VERSION)" \
  "$(define STUDIO_PRODUCT)" "$(define STUDIO_FILE)"

echo "== Standalone app at 192 dpi (a desktop scaled by 2)"
# A prefix of its own, so the setting reaches no other test; Wine reads it as it starts.
scaled=$out/wine-scaled
"$root/cross/windows/wine-run.sh" "$scaled" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >/dev/null
WINEPREFIX=$scaled wineserver -k 2>/dev/null || true
xvfb-run -a -s "-screen 0 2048x1280x24" "$root/tests/hosting/standalone-scale.sh" "$(define PRODUCT)" \
  "$root/plugins/corvane/CorvaneSkin.png" "$root/cross/windows/wine-run.sh" "$scaled" \
  "$build/plugins/corvane/$(define PRODUCT)_artefacts/Release/Standalone/$(define PRODUCT).exe"
WINEPREFIX=$scaled wineserver -k 2>/dev/null || true
