#!/usr/bin/env bash
# The installer (NSIS) and a zip of the same files, from a finished Windows build:
#   cross/windows/package.sh BUILD_DIR   -> BUILD_DIR/dist/Corvane-VERSION-win64-setup.exe, .zip
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(cd "$1" && pwd)
build=$out/corvane
identity=$build/generated/identity.nsh
define() { sed -n "s/^!define $1 \"\(.*\)\"$/\1/p" "$identity"; }
product=$(define PRODUCT)
studio=$(define STUDIO_FILE)
version=$(define VERSION)
name=$product-$version-win64

stage=$out/stage/$name
rm -rf "$out/stage"
mkdir -p "$stage/VST3" "$out/dist"
cp -R "$build/plugins/corvane/${product}_artefacts/Release/VST3/$product.vst3" "$stage/VST3/"
cp "$build/plugins/corvane/${product}_artefacts/Release/Standalone/$product.exe" "$stage/"
cp -R "$build/plugins/corvane-studio/${studio}_artefacts/Release/VST3/$studio.vst3" "$stage/VST3/"
cp "$build/plugins/corvane-studio/${studio}_artefacts/Release/Standalone/$studio.exe" "$stage/"
cp "$build/apps/render/corvane-render.exe" "$stage/"
mkdir -p "$stage/VST3 Presets"
cp "$build/formats/vst3/presets/"*.vstpreset "$stage/VST3 Presets/"
# Drop debug sections the archives keep; the shipped files need none.
find "$stage" -type f \( -name '*.exe' -o -name '*.vst3' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

makensis -V2 -NOCD -X"!addincludedir $build/generated" -DSTAGE="$stage" \
  -DOUTFILE="$out/dist/$name-setup.exe" "$root/cross/windows/installer.nsi"

# The zip lists its files in a fixed order with fixed times, so equal inputs give
# an equal archive.
rm -f "$out/dist/$name.zip"
find "$stage" -exec touch -h -d '2000-01-01 00:00:00 UTC' {} +
(cd "$out/stage" && find "$name" -print | LC_ALL=C sort | zip -X -q -9 "$out/dist/$name.zip" -@)
echo "windows: $out/dist/$name-setup.exe"
echo "windows: $out/dist/$name.zip"
