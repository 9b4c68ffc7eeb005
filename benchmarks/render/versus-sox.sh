#!/bin/bash
# The renderer end to end against sox doing the same read, conversion and write:
# 300 s of stereo 48 kHz 24-bit pink noise into a 32-bit float WAV, on tmpfs so
# that the disk does not decide. The two take turns; prints each one's best and
# median wall time and the ratio of the medians.
#
#   versus-sox.sh RENDERER [ROUNDS]
set -euo pipefail

renderer=$1
rounds=${2:-7}
command -v sox >/dev/null || { echo "versus-sox.sh: sox is not installed (Debian package sox)" >&2; exit 1; }

scratch_parent=/dev/shm
[ -d "$scratch_parent" ] && [ -w "$scratch_parent" ] || scratch_parent=${TMPDIR:-/tmp}
scratch=$(mktemp -d "$scratch_parent/corvane-vs-sox.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

sox -n -r 48000 -c 2 -b 24 "$scratch/in.wav" synth 300 pinknoise vol 0.5

wall() { # seconds a command took, its output thrown away
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN { printf "%.3f\n", ns / 1e9 }'
}

ours=() theirs=()
for _ in $(seq 0 "$rounds"); do # round 0 warms the caches and is not counted
    ours+=("$(wall "$renderer" "$scratch/in.wav" "$scratch/ours.wav" --punch 50)")
    theirs+=("$(wall sox "$scratch/in.wav" -e floating-point -b 32 "$scratch/theirs.wav" gain -3)")
done

summary() { # best and median of the counted rounds
    printf '%s\n' "${@:2}" | sort -n | awk '{ v[NR] = $1 } END { printf "%.3f %.3f\n", v[1], v[int((NR + 1) / 2)] }'
}
read -r our_best our_median < <(summary "${ours[@]}")
read -r sox_best sox_median < <(summary "${theirs[@]}")

echo "Renderer against sox: 300 s of stereo 48 kHz 24-bit pink noise to a 32-bit float WAV on $scratch_parent, $rounds rounds in turns"
echo "corvane-render IN OUT --punch 50: best $our_best s, median $our_median s"
echo "sox IN -e floating-point -b 32 OUT gain -3: best $sox_best s, median $sox_median s"
awk -v a="$our_median" -v b="$sox_median" 'BEGIN { printf "renderer / sox (medians): %.2f (goal <= 1.5)\n", a / b }'
