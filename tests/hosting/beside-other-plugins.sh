#!/usr/bin/env bash
# The hosting tests on a musician's machine: other plug-ins installed, among them an
# invalid LV2 bundle and another Corvane of the same URI (a copy of the description
# whose binary is missing, so that loading it fails), in ~/.lv2, ~/.vst3 and on
# LV2_PATH. Every test must still load the bundles of the build under test and
# validate only them.
# Usage: beside-other-plugins.sh LV2_BUNDLE URI CORVANE_RENDER HOSTING_TESTS
set -euo pipefail
bundle=$(realpath "$1") uri=$2 render=$3 hosting_tests=$4
here=$(dirname "$(realpath "$0")")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
home="$scratch/home"
mkdir -p "$home/.lv2/Corvane.lv2" "$home/.lv2/Broken.lv2" "$home/.vst3/Corvane.vst3/Contents/x86_64-linux" "$scratch/lv2"

cp "$bundle"/*.ttl "$home/.lv2/Corvane.lv2/"
cp -R "$home/.lv2/Corvane.lv2" "$scratch/lv2/Corvane.lv2"
cat >"$home/.lv2/Broken.lv2/manifest.ttl" <<'TTL'
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
<urn:example:broken> a lv2:Plugin ; lv2:binary <broken.so> ; lv2:port [ lv2:index "zero" ] .
TTL
echo "not a plug-in" >"$home/.vst3/Corvane.vst3/Contents/x86_64-linux/Corvane.so"

export HOME="$home" LV2_PATH="$home/.lv2:$scratch/lv2:/usr/lib/lv2"
failures=0

echo "== Debian's validator and command-line hosts"
"$here/command-line-hosts.sh" "$bundle" "$uri" "$render" || failures=$((failures + 1))

echo "== the framework's hosts and lilv"
"$hosting_tests" --gtest_brief=1 --gtest_filter='*HostedDescription*:*HostedEquivalence*LV2_Stereo*:LilvHosted.*' ||
  failures=$((failures + 1))

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
