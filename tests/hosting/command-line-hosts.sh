#!/usr/bin/env bash
# The LV2 bundle in Debian's own LV2 tools:
# - sord_validate, with the LV2 schemas lv2-dev installs (and no other bundle of
#   the machine's, whose faults are not ours), finds no error in it;
# - lv2apply (lilv-utils) and lv2file render a file to the same samples, bit for
#   bit, as corvane-render with the same settings and block size, and lv2file with
#   each factory preset as corvane-render with that preset.
# Usage: command-line-hosts.sh BUNDLE URI CORVANE_RENDER [studio]
# With "studio" the bundle is Corvane Studio's, rendered with corvane-render --studio
# (it has no factory presets; its limiter, whose look-ahead the renderer takes out
# and these hosts keep, is left off).
# A cross build's bundle is run by the hosts of its own architecture: their folder
# in CORVANE_HOSTS_DIR, and the hosts and CORVANE_RENDER run through
# CORVANE_EMULATOR (cross/arm64/test.sh: Debian's arm64 lv2apply and lv2file, qemu-aarch64).
set -euo pipefail
bundle=$(realpath "$1") uri=$2 render=$(realpath "$3") product=${4:-corvane}
emulator=${CORVANE_EMULATOR:-}
hosts=${CORVANE_HOSTS_DIR:+$CORVANE_HOSTS_DIR/}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

echo "== sord_validate"
# The build machine's own lv2-dev: a cross build may have the target's installed too.
mapfile -t schemas < <(dpkg-query -L "lv2-dev:$(dpkg --print-architecture)" | grep -E '^/usr/lib/lv2/[^/]+\.lv2/[^/]+\.ttl$')
[ "${#schemas[@]}" -gt 0 ] || fail "no LV2 schemas (lv2-dev) to validate against"
report=$(sord_validate "${schemas[@]}" "$bundle"/*.ttl 2>&1) || true
echo "$report" | grep -v '^Found' || true
echo "$report" | tail -n 1
echo "$report" | grep -q '^Found 0 errors' || fail "sord_validate reports errors"

# Input: two seconds of stereo 32-bit float at 44.1 kHz, thumps and noise bursts
# with different material on each side, so that every output is a float file too.
python3 - "$scratch/in.wav" <<'EOF'
import math, random, struct, sys
rate, frames = 44100, 88200
random.seed(7)
samples = []
for i in range(frames):
    t = (i % 11025) / rate
    thump = 0.8 * math.exp(-t * 18) * math.sin(2 * math.pi * (50 + 90 * math.exp(-t * 30)) * t)
    burst = 0.5 * math.exp(-t * 25) * (random.random() * 2 - 1) if (i // 11025) % 2 else 0.0
    samples += [thump + 0.2 * math.sin(i * 0.0157), thump * 0.6 + burst]
data = struct.pack("<%df" % len(samples), *samples)
fmt = struct.pack("<HHIIHH", 3, 2, rate, rate * 8, 8, 32)
with open(sys.argv[1], "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
    f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data)
EOF

# Compares the sample data of two float WAV files; prints the first difference.
same_samples() {
  python3 - "$1" "$2" <<'EOF'
import struct, sys
def samples(path):
    raw = open(path, "rb").read()
    position, fmt, data = 12, None, None
    while position + 8 <= len(raw):
        tag, size = raw[position:position + 4], struct.unpack("<I", raw[position + 4:position + 8])[0]
        body = raw[position + 8:position + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif tag == b"data":
            data = body
        position += 8 + size + (size & 1)
    if fmt is None or fmt[0] not in (3, 0xFFFE) or fmt[5] != 32:
        sys.exit("%s: not 32-bit float (%r)" % (path, fmt))
    return data
expected, actual = samples(sys.argv[1]), samples(sys.argv[2])
if expected == actual:
    sys.exit(0)
if len(expected) != len(actual):
    sys.exit("%d bytes of samples instead of %d" % (len(actual), len(expected)))
for i in range(0, len(expected), 4):
    if expected[i:i + 4] != actual[i:i + 4]:
        e, a = struct.unpack("<f", expected[i:i + 4])[0], struct.unpack("<f", actual[i:i + 4])[0]
        sys.exit("first difference at frame %d, channel %d: %r instead of %r" % (i // 8, (i // 4) % 2, a, e))
EOF
}

export LV2_PATH
LV2_PATH=$(dirname "$bundle")
export HOME="$scratch/home" # no plug-ins of the user's
mkdir -p "$HOME"
if [ "$product" = studio ]; then
  settings=(attack 60 sustain -30 attackTime 5 highPass 80 stereoMode 2 mix 90 trim -1 ceilingMode 1 ceiling -2)
  render_flags=(--studio --attack 60 --sustain -30 --attack-time 5 --high-pass 80 --stereo-mode 2 --mix 90 --trim -1
    --ceiling-mode 1 --ceiling -2 --preroll 0)
else
  settings=(punch 40 speed 20 release 60 input -3 output -12)
  render_flags=(--punch 40 --speed 20 --release 60 --input -3 --output -12 --preroll 0)
fi

# lv2apply runs the plug-in one frame at a time, with the controls set before the first.
echo "== lv2apply"
apply_controls=()
for ((i = 0; i < ${#settings[@]}; i += 2)); do apply_controls+=(-c "${settings[i]}" "${settings[i + 1]}"); done
if $emulator "${hosts}lv2apply" -i "$scratch/in.wav" -o "$scratch/lv2apply.wav" "${apply_controls[@]}" "$uri"; then
  $emulator "$render" "$scratch/in.wav" "$scratch/render-1.wav" "${render_flags[@]}" --block 1 >/dev/null
  same_samples "$scratch/render-1.wav" "$scratch/lv2apply.wav" || fail "lv2apply's output differs from corvane-render --block 1"
else
  fail "lv2apply failed"
fi

echo "== lv2file"
file_controls=()
for ((i = 0; i < ${#settings[@]}; i += 2)); do file_controls+=(-p "${settings[i]}:${settings[i + 1]}"); done
if $emulator "${hosts}lv2file" -i "$scratch/in.wav" -o "$scratch/lv2file.wav" -b 512 --ignore-clipping "${file_controls[@]}" "$uri"; then
  $emulator "$render" "$scratch/in.wav" "$scratch/render-512.wav" "${render_flags[@]}" --block 512 >/dev/null
  same_samples "$scratch/render-512.wav" "$scratch/lv2file.wav" || fail "lv2file's output differs from corvane-render --block 512"
else
  fail "lv2file failed"
fi

# Every factory preset, loaded by name: lv2file applies its ports and its state.
presets=()
if [ "$product" != studio ]; then
  echo "== lv2file -P"
  mapfile -t presets < <($emulator "$render" --list-presets | sed 's/  .*//')
  [ "${#presets[@]}" -gt 0 ] || fail "corvane-render --list-presets lists nothing"
fi
for preset in "${presets[@]}"; do
  if $emulator "${hosts}lv2file" -i "$scratch/in.wav" -o "$scratch/preset.wav" -b 512 --ignore-clipping -P "$preset" "$uri" >/dev/null; then
    $emulator "$render" "$scratch/in.wav" "$scratch/render-preset.wav" --preset "$preset" --preroll 0 --block 512 >/dev/null 2>&1
    same_samples "$scratch/render-preset.wav" "$scratch/preset.wav" || fail "preset $preset: lv2file -P differs from corvane-render --preset"
  else
    fail "lv2file -P '$preset' failed"
  fi
done

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
