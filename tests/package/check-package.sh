#!/usr/bin/env bash
# Checks the Debian package: its control fields and files, lintian's verdict, and
# that what it holds works from a copy unpacked into a scratch folder.
# Usage: check-package.sh DEB VERSION LV2_URI [HOSTING_TESTS]
# A package for another architecture (a cross build) names it in CORVANE_PACKAGE_ARCH;
# its programs then run through CORVANE_PACKAGE_EMULATOR (qemu-aarch64, say), and
# without HOSTING_TESTS, built for the build machine, the hosted check is left out.
set -euo pipefail
deb=$1 version=$2 uri=$3 hosting=${4:-}
emulator=${CORVANE_PACKAGE_EMULATOR:-}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
expect_eq() { # what, expected, actual
  [ "$3" = "$2" ] || fail "$1: expected '$2', got '$3'"
}

echo "== fields"
dpkg-deb --field "$deb"
field() { dpkg-deb --field "$deb" "$1"; }
expect_eq Package corvane "$(field Package)"
expect_eq Version "$version-1" "$(field Version)"
arch=${CORVANE_PACKAGE_ARCH:-$(dpkg --print-architecture)}
expect_eq Architecture "$arch" "$(field Architecture)"
expect_eq Section sound "$(field Section)"
depends=$(field Depends)
# Computed from the binaries: the C library and the audio, font and codec libraries
# they link, under whatever package names this release gives them (libasound2 or
# libasound2t64, libflac12 or libflac14, ...).
multiarch=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
for soname in libc.so.6 'libstdc++.so.6' libasound.so.2 libfreetype.so.6 'libFLAC.so.[0-9]*' libvorbisenc.so.2; do
  library=$(dpkg-query -S "*/$multiarch/$soname" 2>/dev/null | sed 's/:.*//' | grep -v -- '-dev$' | sort -u | head -n 1)
  if [ -z "$library" ]; then
    fail "no installed package of this release holds $soname for $arch"
  elif [[ ", $depends," != *", $library "* ]]; then
    fail "Depends lacks $library (which holds $soname): $depends"
  fi
done
[ "$(field Description | wc -l)" -ge 5 ] || fail "the description needs a synopsis and a longer text"

echo "== files"
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' >"$scratch/contents" # whole names: the presets' have spaces
cat "$scratch/contents"
cpu=$(dpkg-architecture -a "$arch" -qDEB_HOST_GNU_CPU 2>/dev/null)
for path in \
  /usr/bin/corvane /usr/bin/corvane-studio /usr/bin/corvane-render \
  "/usr/lib/vst3/Corvane.vst3/Contents/$cpu-linux/Corvane.so" \
  "/usr/lib/vst3/CorvaneStudio.vst3/Contents/$cpu-linux/CorvaneStudio.so" \
  /usr/lib/lv2/Corvane.lv2/manifest.ttl /usr/lib/lv2/Corvane.lv2/dsp.ttl /usr/lib/lv2/Corvane.lv2/presets.ttl \
  /usr/lib/lv2/CorvaneStudio.lv2/manifest.ttl /usr/lib/lv2/CorvaneStudio.lv2/dsp.ttl /usr/lib/lv2/CorvaneStudio.lv2/presets.ttl \
  /usr/share/applications/corvane.desktop /usr/share/applications/corvane-studio.desktop \
  /usr/share/icons/hicolor/256x256/apps/corvane.png \
  /usr/share/man/man1/corvane.1.gz /usr/share/man/man1/corvane-studio.1.gz /usr/share/man/man1/corvane-render.1.gz \
  /usr/share/doc/corvane/copyright /usr/share/doc/corvane/changelog.Debian.gz; do
  grep -qx "$path" "$scratch/contents" || fail "missing $path"
done
for bundle in Corvane CorvaneStudio; do
  grep -qE "^/usr/lib/lv2/$bundle\.lv2/[^/]+\.so$" "$scratch/contents" || fail "no plug-in binary in the $bundle LV2 bundle"
done
# Nothing beyond those places (the AAX description tool, say).
unexpected=$(grep -vE '/$' "$scratch/contents" |
  grep -vE '^/usr/(bin/corvane(-render|-studio)?|lib/vst3/Corvane(Studio)?\.vst3/.*|lib/lv2/Corvane(Studio)?\.lv2/.*|share/(applications|icons/hicolor|man/man1|doc/corvane)/.*|share/vst3/presets/Tellmark/Corvane/[^/]+\.vstpreset|share/lintian/overrides/corvane)$' || true)
[ -z "$unexpected" ] || fail "unexpected files: $unexpected"

echo "== licence"
# The binaries carry JUCE, so the package must state the licence this release's
# JUCE is offered under (GPL-3 for JUCE 7, AGPL-3 for JUCE 8).
juce_licence=$(sed -n '/^Files: \*$/,/^$/ s/^License: //p' /usr/share/doc/juce-modules-source/copyright)
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/corvane/copyright >"$scratch/copyright"
[ "$(grep -A2 '^Files: juce/modules/\*$' "$scratch/copyright" | sed -n 's/^License: //p')" = "$juce_licence" ] ||
  fail "copyright does not give JUCE's licence as $juce_licence"
tr '\n' ' ' <"$scratch/copyright" | tr -s ' ' | grep -qE "as a whole, is distributed under the $juce_licence[ .]" ||
  fail "copyright does not say the binaries as a whole are under $juce_licence"

echo "== lintian"
lintian --fail-on error,warning --display-info "$deb" || fail "lintian reports errors or warnings"

echo "== unpacked into $scratch/root"
root="$scratch/root"
dpkg-deb --extract "$deb" "$root"
export HOME="$scratch/home" # no plug-ins or settings of the user's
mkdir -p "$HOME"

LV2_PATH="$root/usr/lib/lv2" lv2ls >"$scratch/lv2ls" || fail "lv2ls failed"
for listed in "$uri" "$uri-studio"; do
  grep -qx "$listed" "$scratch/lv2ls" || fail "lv2ls does not list $listed: $(cat "$scratch/lv2ls")"
done

expect_eq "corvane-render --version" "corvane-render $version" "$($emulator "$root/usr/bin/corvane-render" --version)"
expect_eq "corvane --version" "corvane $version" "$($emulator "$root/usr/bin/corvane" --version)"
$emulator "$root/usr/bin/corvane" --help | grep -q '^Usage: corvane ' || fail "corvane --help prints no usage"
expect_eq "corvane-studio --version" "corvane-studio $version" "$($emulator "$root/usr/bin/corvane-studio" --version)"
$emulator "$root/usr/bin/corvane-studio" --help | grep -q '^Usage: corvane-studio ' || fail "corvane-studio --help prints no usage"

# Every factory preset in both formats: a VST3 preset file in the shared preset
# folder, and an LV2 preset that lv2info lists.
presets="$root/usr/share/vst3/presets/Tellmark/Corvane"
LV2_PATH="$root/usr/lib/lv2" lv2info "$uri" >"$scratch/lv2info" || fail "lv2info failed"
while IFS= read -r preset; do
  [ -f "$presets/$preset.vstpreset" ] || fail "no VST3 preset file for $preset"
  grep -qx "[[:space:]]*$preset" "$scratch/lv2info" || fail "lv2info lists no preset $preset"
done < <($emulator "$root/usr/bin/corvane-render" --list-presets | sed 's/  .*//')
[ "$(find "$presets" -name '*.vstpreset' | wc -l)" -eq "$($emulator "$root/usr/bin/corvane-render" --list-presets | wc -l)" ] ||
  fail "VST3 preset files other than the presets: $(ls "$presets")"

if [ -z "$hosting" ]; then
  echo "package: $(stat -c %s "$deb") bytes, installed size $(field Installed-Size) KiB; no hosted check"
  [ "$failures" -eq 0 ] || exit 1
  echo "PASS"
  exit 0
fi

# The hosting tests' loader opens both unpacked bundles and runs audio through them,
# which must come out as it does in-process, with the installed presets too.
CORVANE_HOSTED_VST3="$root/usr/lib/vst3/Corvane.vst3" CORVANE_HOSTED_LV2="$root/usr/lib/lv2/Corvane.lv2" \
  CORVANE_STUDIO_HOSTED_VST3="$root/usr/lib/vst3/CorvaneStudio.vst3" CORVANE_STUDIO_HOSTED_LV2="$root/usr/lib/lv2/CorvaneStudio.lv2" \
  CORVANE_HOSTED_VST3_PRESETS="$presets" "$hosting" \
  --gtest_filter='Formats/HostedEquivalence.SameSettingsGiveTheSameOutput/*_Stereo_44100Hz_Block512:Formats/HostedPresets.*_Stereo:Formats/StudioHosted.SoundsExactlyAsInProcess/*_Stereo' \
  >"$scratch/hosted" 2>&1 || fail "the unpacked plug-ins failed in the host"
grep -E '^\[  (PASSED|FAILED|SKIPPED) ' "$scratch/hosted" || true
grep -q '^\[  PASSED  \] 6 tests' "$scratch/hosted" || { cat "$scratch/hosted"; fail "expected 6 hosted tests (each plug-in in VST3 and LV2, Corvane with the presets) to pass"; }
grep -q '^\[  SKIPPED ' "$scratch/hosted" && fail "hosted tests were skipped"

echo "package: $(stat -c %s "$deb") bytes, installed size $(field Installed-Size) KiB"
[ "$failures" -eq 0 ] || exit 1
echo "PASS"
