#!/usr/bin/env bash
# The installer under Wine: a silent install (/S) puts the VST3 where Windows hosts
# look, its presets in the shared preset folder, and the app and renderer under
# Program Files, with a Start-menu entry and an
# uninstaller Windows lists; a host finds and loads the installed plug-in; the
# silent uninstall leaves the folders and the registry as they were before.
# Corvane Studio comes with it: its VST3 beside Corvane's, its app and its own
# Start-menu entry.
#   installer-roundtrip.sh WINEPREFIX SETUP.exe HOSTING_TESTS.exe PRODUCT COMPANY VERSION STUDIO_PRODUCT STUDIO_FILE
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
prefix=$1 setup=$2 hosting=$3 product=$4 company=$5 version=$6 studio_product=$7 studio=$8
run() { "$root/cross/windows/wine-run.sh" "$prefix" "$@"; }
fail() { echo "installer-roundtrip: $*" >&2; exit 1; }

drive=$prefix/drive_c
app_dir="$drive/Program Files/$company/$product"
vst3_dir="$drive/Program Files/Common Files/VST3/$product.vst3"
presets_dir="$drive/ProgramData/VST3 Presets/$company/$product"
vst3_dll_windows="C:\\Program Files\\Common Files\\VST3\\$product.vst3\\Contents\\x86_64-win\\$product.vst3"
link="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/$product.lnk"
studio_vst3_dir="$drive/Program Files/Common Files/VST3/$studio.vst3"
studio_vst3_dll_windows="C:\\Program Files\\Common Files\\VST3\\$studio.vst3\\Contents\\x86_64-win\\$studio.vst3"
studio_link="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/$studio_product.lnk"
key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"

# What the installer may touch, before it runs.
snapshot() { (cd "$drive" && find "Program Files" "ProgramData" | LC_ALL=C sort); }
run cmd /c exit # creates the prefix on a first run
[ ! -e "$app_dir" ] && [ ! -e "$vst3_dir" ] || fail "a previous install is still there"
before=$(snapshot)
! run reg query "$key" >/dev/null 2>&1 || fail "the uninstall key exists before installing"

run "$setup" /S
for f in "$app_dir/$product.exe" "$app_dir/$studio.exe" "$app_dir/corvane-render.exe" "$app_dir/Uninstall.exe" \
  "$vst3_dir/Contents/x86_64-win/$product.vst3" "$studio_vst3_dir/Contents/x86_64-win/$studio.vst3" "$link" "$studio_link"; do
  [ -f "$f" ] || fail "not installed: $f"
done
[ "$(find "$presets_dir" -name '*.vstpreset' 2>/dev/null | wc -l)" -eq "$(run "$app_dir/corvane-render.exe" --list-presets | wc -l)" ] ||
  fail "not one VST3 preset file per factory preset in $presets_dir"
registry=$(run reg query "$key" | tr -d '\r')
for value in "DisplayName.*$product $version" "DisplayVersion.*$version" "Publisher.*$company" \
  "UninstallString.*Uninstall.exe" "QuietUninstallString.*Uninstall.exe\" /S"; do
  grep -q "$value" <<<"$registry" || fail "uninstall key lacks $value"
done
echo "installer-roundtrip: installed, Start-menu entry and uninstall key present"

# A host scanning its default VST3 folder finds the installed copy, which loads and
# renders like the in-process processor.
CORVANE_VST3=$vst3_dll_windows CORVANE_STUDIO_VST3=$studio_vst3_dll_windows run "$hosting" \
  --gtest_filter='WindowsVst3.*:*WindowsVst3Render.*/Stereo44100Hz*:WindowsStudioVst3.*' --gtest_brief=1

run "C:\\Program Files\\$company\\$product\\Uninstall.exe" /S
# The uninstaller hands over to a copy of itself and returns at once.
for _ in $(seq 1 600); do
  if [ ! -e "$app_dir/Uninstall.exe" ] && [ ! -e "$vst3_dir" ] && [ ! -e "$studio_vst3_dir" ]; then break; fi
  sleep 0.1
done
sleep 1
after=$(snapshot)
diff <(echo "$before") <(echo "$after") || fail "the uninstall left the files above behind"
! run reg query "$key" >/dev/null 2>&1 || fail "the uninstall key is still there"
echo "installer-roundtrip: uninstalled, nothing left behind"
