#!/usr/bin/env python3
"""Writes the seed corpus for the saved-state fuzzer into corpus/.

Valid blocks in the shape the processor saves, and damaged ones next to each
reader rule. Rerun after changing the list; the files are committed.
"""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
DECL = '<?xml version="1.0" encoding="UTF-8"?> '


def param(pid, value=None):
    return f'<PARAM id="{pid}"/>' if value is None else f'<PARAM id="{pid}" value="{value}"/>'


def doc(body, root="PARAMETERS"):
    return f"{DECL}<{root}>{body}</{root}>"


def block(text, length=None, terminator=True):
    data = text.encode("utf-8") if isinstance(text, str) else text
    n = len(data) if length is None else length
    return b"VC2!" + struct.pack("<i", n) + data + (b"\0" if terminator else b"")


FRESH = doc(param("input", "0.0") + param("output", "0.0") + param("punch", "0.0")
            + param("release", "5.0") + param("speed", "0.0"))
SET = doc(param("input", "-24.0") + param("output", "17.25") + param("punch", "0.5")
          + param("release", "300.0") + param("speed", "99.98999786376953"))

SEEDS = {
    "valid-fresh": block(FRESH),
    "valid-set": block(SET),
    "valid-no-terminator": block(SET, terminator=False),
    "valid-long-length": block(SET, length=len(SET) + 500),
    "valid-partial": block(doc(param("punch", "55"))),
    "valid-lower-case-root": block(doc(param("speed", "12.5"), "parameters")),
    "valid-unknown-nodes": block(doc('<PARAM id="gain" value="3"/>' + param("punch", "42")
                                     + '<PARAM value="9"/><NOTE text="a&amp;b&#10;"><X y="&lt;"/></NOTE>')),
    "valid-duplicates": block(doc(param("release", "30") + param("release", "60"))),
    "valid-odd-values": block(doc(param("punch", "1e40") + param("speed", "nan") + param("release", "7.4")
                                  + param("input", "-inf") + param("output", " 3 dB"))),
    "valid-long-exponent": block(doc(param("release", "1e12345678901") + param("input", "-2e-000012345678901"))),
    "valid-no-value": block(doc(param("punch") + param("release", "20"))),
    "valid-unicode": block(doc('<PARAM id="punch" value="4\u00e9\u20ac"/><N\u00f6te a="\U0001f600"/>')),
    "damaged-raw-xml": (FRESH + "\0").encode(),
    "damaged-magic": b"VC2?" + block(FRESH)[4:],
    "damaged-length-zero": block(FRESH, length=0),
    "damaged-length-negative": block(FRESH, length=-1),
    "damaged-header-only": block(b"", length=222, terminator=False),
    "damaged-cut-text": block(FRESH)[: 8 + 100],
    "damaged-short-length": block(FRESH, length=200),
    "damaged-other-root": block(doc(param("punch", "42"), "PARAMS")),
    "damaged-bad-utf8": block(doc(param("punch", "1")).encode()[:-3] + b"\xf0\x9f" + b"\xc3"),
    "damaged-utf8-in-text": block(DECL.encode() + b"<PARAMETERS><PARAM[E\xf0\x9f\xc3", length=93),
    "damaged-instruction-in-root": block(doc(param("punch", "42") + "<?x?>text")),
    "damaged-repeated-attribute": block(doc('<PARAM id="punch" value="0" value="42"/>')),
    "damaged-doctype": block(DECL + '<!DOCTYPE PARAMETERS [<!ENTITY v "42">]><PARAMETERS>' + param("punch", "&v;") + "</PARAMETERS>"),
    "damaged-cut-reference": block(FRESH + "&#x4"),
    "damaged-entity-markup": block(doc(param("punch", "42") + "<NOTE>&<X>&#x4;</NOTE>")),
    "valid-nested": block(DECL + "<PARAMETERS>" + "<A>" * 40 + "</A>" * 40 + "</PARAMETERS>"),
    "damaged-markup-after-additions": block(DECL + "<PARAMETERS>" + "<A>" * 254 + "</A>" * 254 + "</PARAMETERS>"),
    "damaged-too-deep": block(DECL + "<PARAMETERS>" + "<A>" * 600 + "</A>" * 600 + "</PARAMETERS>"),
}

if __name__ == "__main__":
    out = HERE / "corpus"
    out.mkdir(exist_ok=True)
    for old in out.iterdir():
        old.unlink()
    for name, data in SEEDS.items():
        (out / name).write_bytes(data)
    print(f"wrote {len(SEEDS)} seeds to {out}")
