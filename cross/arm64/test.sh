#!/usr/bin/env bash
# The arm64 build's tests, under qemu-user:
#   1. the DSP, processor, state and renderer GoogleTest suites, through ctest and
#      the toolchain's emulator (the exhaustive 2^x check among them), and the
#      package test: fields and Depends for arm64, files, lintian, and its programs
#      run from an unpacked copy;
#   2. the arm64 renderer against the build machine's, bit for bit, over settings,
#      block sizes, mono and stereo, 44.1 and 96 kHz (render_arch_tests);
#   3. the arm64 LV2 bundles (Corvane's and Corvane Studio's) in Debian's arm64
#      lv2apply and lv2file, which must render what the arm64 corvane-render does.
#   cross/arm64/test.sh ARM64_BUILD_DIR NATIVE_BUILD_DIR
# Expects the native renderer and render_arch_tests to be built.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(cd "$1" && pwd)
native=$(cd "$2" && pwd)
jobs=${JOBS:-2}

"$root/cross/arm64/build.sh" "$out" dsp_tests dsp_realtime_tests processor_thread_tests processor_tests \
  state_thread_tests render_tests preset_files_tests studio_tests studio_realtime_tests studio_thread_tests studio_plugin_tests

echo "== GoogleTest suites under qemu-user"
(cd "$out" && ctest --output-on-failure -j "$jobs" --timeout 900)

echo "== arm64 renderer against the $(dpkg --print-architecture) renderer"
CORVANE_OTHER_RENDER="qemu-aarch64 $out/apps/render/corvane-render" "$native/tests/tools/render_arch_tests"

echo "== arm64 LV2 bundle in Debian's arm64 command-line hosts"
# Unpacked, not installed: the build machine's own lv2apply and lv2file stay in
# place. Their libraries come with cross/arm64/deps.sh, except libargtable2, whose arm64
# and amd64 packages cannot be installed together; it is unpacked beside them. The
# archive's current versions each time (some 80 kB); offline, the last ones fetched.
hosts=$out/hosts
rm -rf "$hosts/fetch" "$hosts/root"
mkdir -p "$hosts/fetch" "$hosts/debs"
if (cd "$hosts/fetch" && apt-get download -q=2 lilv-utils:arm64 lv2file:arm64 libargtable2-0:arm64 2>/dev/null); then
  rm -rf "$hosts/debs" && mv "$hosts/fetch" "$hosts/debs"
else
  echo "warning: cannot fetch Debian's arm64 lilv-utils, lv2file and libargtable2-0; using the last ones fetched" >&2
fi
for deb in "$hosts"/debs/*.deb; do dpkg-deb --extract "$deb" "$hosts/root"; done
for product in corvane studio; do
  if [ "$product" = studio ]; then
    bundle=$out/plugins/corvane-studio/CorvaneStudio_artefacts/Release/LV2/CorvaneStudio.lv2
  else
    bundle=$out/plugins/corvane/Corvane_artefacts/Release/LV2/Corvane.lv2
  fi
  uri=$(LV2_PATH=$(dirname "$bundle") lv2ls) # the description is the same on every architecture
  CORVANE_EMULATOR="qemu-aarch64 -E LD_LIBRARY_PATH=$hosts/root/usr/lib/aarch64-linux-gnu" CORVANE_HOSTS_DIR="$hosts/root/usr/bin" \
    "$root/tests/hosting/command-line-hosts.sh" "$bundle" "$uri" "$out/apps/render/corvane-render" "$product"
done

