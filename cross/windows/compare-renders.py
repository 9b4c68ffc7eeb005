#!/usr/bin/env python3
"""Compares two 32-bit float WAV renders of the same input sample by sample and
reports the largest difference in units in the last place (ulp), and where.

    compare-renders.py REFERENCE.wav OTHER.wav [--max-ulp N]

Exit status 1 when the files differ in shape or by more than N ulp (default 64)."""
import argparse
import struct
import sys
from array import array


def read_float_wav(path):
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", body)
        elif tag == b"data":
            samples = array("f", body[:len(body) // 4 * 4])
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        sys.exit(f"{path}: no fmt or data chunk")
    tag, channels, rate, _, _, bits = fmt
    # 3 is IEEE float; 0xfffe (extensible) carries its subformat further on.
    if bits != 32 or tag not in (3, 0xFFFE):
        sys.exit(f"{path}: not 32-bit float (format {tag}, {bits} bits)")
    if sys.byteorder != "little":
        samples.byteswap()
    return channels, rate, samples


def ordered(value):
    """The float's bits as an integer that counts ulps across zero."""
    bits = struct.unpack("<i", struct.pack("<f", value))[0]
    return bits if bits >= 0 else -(bits & 0x7FFFFFFF)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("reference")
    parser.add_argument("other")
    parser.add_argument("--max-ulp", type=int, default=64)
    args = parser.parse_args()

    channels, rate, ref = read_float_wav(args.reference)
    other_channels, other_rate, other = read_float_wav(args.other)
    if (channels, rate, len(ref)) != (other_channels, other_rate, len(other)):
        print(f"shape differs: {channels} ch {rate} Hz {len(ref)} values against "
              f"{other_channels} ch {other_rate} Hz {len(other)} values")
        return 1

    worst, worst_at, differing, largest_abs = 0, None, 0, 0.0
    histogram = {}
    for i, (a, b) in enumerate(zip(ref, other)):
        if a == b and struct.pack("<f", a) == struct.pack("<f", b):
            continue
        differing += 1
        ulp = abs(ordered(a) - ordered(b))
        histogram[ulp] = histogram.get(ulp, 0) + 1
        largest_abs = max(largest_abs, abs(a - b))
        if ulp > worst:
            worst, worst_at = ulp, i

    frames = len(ref) // channels
    print(f"compared {frames} frames x {channels} channels at {rate} Hz")
    if differing == 0:
        print("bit-identical")
        return 0
    frame, channel = divmod(worst_at, channels)
    spread = ", ".join(f"{u} ulp: {n}" for u, n in sorted(histogram.items()))
    print(f"{differing} of {len(ref)} samples differ ({spread}); largest absolute difference {largest_abs:.3g}")
    print(f"largest: {worst} ulp at frame {frame} ({frame / rate:.4f} s), channel {channel}: "
          f"{ref[worst_at]!r} against {other[worst_at]!r}")
    return 1 if worst > args.max_ulp else 0


if __name__ == "__main__":
    sys.exit(main())
