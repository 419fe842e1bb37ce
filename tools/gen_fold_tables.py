#!/usr/bin/env python3
"""Writes database/foldtables.cpp: the diacritic folding tables of the matchers.

A byte table maps every byte of one code page to the ASCII letter its character
is drawn from when that character is a Latin letter whose canonical
decomposition is an ASCII letter followed by combining marks; the wide table
does the same for UTF-16 units 0 to U+024F and adds the letters listed in
WIDE_EXTRA (most of them have no canonical decomposition). A few byte entries
depart from the rule on purpose (BYTE_DEPARTURES); each names the character it
expects at its byte, so a codec that disagrees stops the script instead of
shifting an entry. The file also holds nfkcStableBits, the UTF-16 units that
NFKC leaves as they are wherever they stand, which lets the wide matcher skip
normalising texts made of them alone and tells where a text's NFKC form is
settled, and nfkcSettlingBits, the units that leave the form of the text
before them as it is.

Usage:
  gen_fold_tables.py                 print the generated source
  gen_fold_tables.py -o FILE         write it to FILE
  gen_fold_tables.py --check FILE    exit 1 with a diff when FILE differs
"""

import argparse
import difflib
import string
import sys
import unicodedata

WIDE_SIZE = 0x250  # U+0000 to U+024F
STABLE_SIZE = 0x10000  # the stable units: the whole BMP

# (table name, Python codec) in the order the tables are written.
BYTE_TABLES = [
    ("foldTable437", "cp437"),
    ("foldTable850", "cp850"),
    ("foldTable852", "cp852"),
    ("foldTable1250", "cp1250"),
    ("foldTable1252", "cp1252"),
    ("foldTable8591", "iso8859-1"),
    ("foldTable8592", "iso8859-2"),
]

# Windows code page 1250 and ISO 8859-2 hold the letters concerned at the same bytes.
CENTRAL_EUROPEAN_DEPARTURES = {
    0xD0: ("\u0110", "D"),
    0xDE: ("\u0162", None),
    0xF0: ("\u0111", "d"),
    0xFE: ("\u0163", None),
}

# byte -> (the character the codec must give for it, its entry; None keeps the byte).
BYTE_DEPARTURES = {
    "foldTable437": {0x9B: ("\u00a2", "c")},
    "foldTable850": {0x9B: ("\u00f8", "o"), 0x9D: ("\u00d8", "O"), 0xD5: ("\u0131", "i")},
    "foldTable852": {
        0xD0: ("\u0111", "d"),
        0xD1: ("\u0110", "D"),
        0xDD: ("\u0162", None),
        0xEE: ("\u0163", None),
    },
    "foldTable1250": CENTRAL_EUROPEAN_DEPARTURES,
    "foldTable1252": {
        0x9F: ("\u0178", None),
        0xD0: ("\u00d0", "D"),
        0xD8: ("\u00d8", "O"),
        0xF8: ("\u00f8", "o"),
    },
    "foldTable8591": {0xD0: ("\u00d0", "D"), 0xD8: ("\u00d8", "O"), 0xF8: ("\u00f8", "o")},
    "foldTable8592": CENTRAL_EUROPEAN_DEPARTURES,
}

# Letters that the decomposition rule leaves alone (most have no canonical
# decomposition; U+01FE and U+01FF decompose to O/o with stroke and acute) but
# that the wide table still folds to the ASCII letter (or digit) they are drawn
# from.
WIDE_EXTRA = {
    "A": [0x023A],
    "B": [0x0181, 0x0182, 0x0243],
    "b": [0x0180, 0x0183],
    "C": [0x0187, 0x023B],
    "c": [0x0188, 0x023C],
    "D": [0x00D0, 0x0110, 0x0189, 0x018A, 0x018B],
    "d": [0x0111, 0x018C, 0x0221],
    "E": [0x0190, 0x0246],
    "e": [0x0247],
    "F": [0x0191],
    "f": [0x0192],
    "G": [0x0193, 0x01E4],
    "g": [0x01E5],
    "H": [0x0126],
    "h": [0x0127],
    "I": [0x0196],
    "i": [0x0131],
    "J": [0x0248],
    "j": [0x0237, 0x0249],
    "K": [0x0198],
    "k": [0x0199],
    "L": [0x013F, 0x0141, 0x023D],
    "l": [0x0140, 0x0142, 0x0234],
    "N": [0x014A, 0x019D, 0x0220],
    "n": [0x0149, 0x014B, 0x019E, 0x0235],
    "O": [0x00D8, 0x019F, 0x01FE],
    "o": [0x00F8, 0x01FF],
    "P": [0x01A4],
    "p": [0x01A5],
    "q": [0x024A, 0x024B],  # U+024A is a capital; it still folds to the small q
    "R": [0x024C],
    "r": [0x024D],
    "s": [0x023F],
    "T": [0x0166, 0x01AC, 0x01AE, 0x023E],
    "t": [0x0167, 0x01AB, 0x01AD, 0x0236],
    "U": [0x0244],
    "V": [0x01B2],
    "Y": [0x01B3, 0x024E],
    "y": [0x01B4, 0x024F],
    "Z": [0x01B5, 0x0224],
    "z": [0x01B6, 0x0225, 0x0240],
    "2": [0x01BB],
}


def fail(message):
    sys.exit("gen_fold_tables.py: " + message)


def base_letter(ch):
    """The ASCII letter a Latin letter with diacritics decomposes to, else None."""
    if not unicodedata.category(ch).startswith("L") or "LATIN" not in unicodedata.name(ch, ""):
        return None
    nfd = unicodedata.normalize("NFD", ch)
    if len(nfd) < 2 or nfd[0] not in string.ascii_letters:
        return None
    if not all(unicodedata.category(m).startswith("M") for m in nfd[1:]):
        return None
    return nfd[0]


def byte_table(name, codec):
    table = list(range(256))
    for b in range(256):
        try:
            ch = bytes([b]).decode(codec)
        except UnicodeDecodeError:
            continue  # undefined in this code page: stays itself
        letter = base_letter(ch)
        if letter is not None:
            table[b] = ord(letter)
    for b, (expected, entry) in BYTE_DEPARTURES[name].items():
        actual = bytes([b]).decode(codec)
        if actual != expected:
            fail("%s: byte 0x%02X is U+%04X, expected U+%04X" % (codec, b, ord(actual), ord(expected)))
        table[b] = b if entry is None else ord(entry)
    return table


def wide_table():
    table = list(range(WIDE_SIZE))
    for u in range(WIDE_SIZE):
        letter = base_letter(chr(u))
        if letter is not None:
            table[u] = ord(letter)
    for entry, units in WIDE_EXTRA.items():
        for u in units:
            if table[u] != u:
                fail("U+%04X already folds by decomposition, or is listed twice" % u)
            table[u] = ord(entry)
    return table


def composition_seconds():
    """Every character that canonical composition can join to the one before it."""
    seconds = set()
    for cp in range(0x110000):
        decomposition = unicodedata.decomposition(chr(cp))
        if decomposition and not decomposition.startswith("<"):
            parts = decomposition.split()
            if len(parts) == 2:
                seconds.add(int(parts[1], 16))
    # Hangul syllables compose by rule, not by the data: a vowel joins a
    # leading consonant, a trailing consonant a syllable without one.
    seconds.update(range(0x1161, 0x1176))
    seconds.update(range(0x11A8, 0x11C3))
    return seconds


def bmp_bits(holds):
    """The words of a bit per BMP unit: bit u set when holds(character) does.
    Unassigned code points and surrogates are left out: a later Unicode may
    make a mark of an unassigned one."""
    words = [0] * (STABLE_SIZE // 64)
    for u in range(STABLE_SIZE):
        ch = chr(u)
        if unicodedata.category(ch) not in ("Cn", "Cs") and holds(ch):
            words[u // 64] |= 1 << (u % 64)
    return words


def nfkc_stable_bits():
    """Bit u is set when unit u stays itself under NFKC wherever it stands: its
    NFKC form is itself, its combining class is 0 and nothing composes with it
    as the second of a pair. A text made of such units alone is its own NFKC."""
    seconds = composition_seconds()
    return bmp_bits(
        lambda ch: unicodedata.normalize("NFKC", ch) == ch and unicodedata.combining(ch) == 0
        and ord(ch) not in seconds
    )


def nfkc_settling_bits():
    """Bit u is set when the first character of unit u's NFKD form is a starter
    that nothing composes with as the second of a pair: such a character
    leaves the NFKC form of the text before it what it is alone."""
    seconds = composition_seconds()

    def settles(ch):
        first = unicodedata.normalize("NFKD", ch)[0]
        return unicodedata.combining(first) == 0 and ord(first) not in seconds

    return bmp_bits(settles)


def emit_bits(name, words):
    out = ["const uint64_t %s[kNfkcStableSize / 64] = {" % name]
    for i in range(0, len(words), 4):
        cells = ", ".join("0x%016XULL" % word for word in words[i : i + 4])
        out.append("    /* U+%04X */ %s," % (i * 64, cells))
    return out + ["};", ""]


def rows(values, per_row, fmt, index_fmt):
    lines = []
    for start in range(0, len(values), per_row):
        cells = ", ".join(fmt % v for v in values[start : start + per_row])
        lines.append("    /* " + index_fmt % start + " */ " + cells + ",")
    return lines


def emit_byte(name, table):
    return (
        ["const unsigned char %s[256] = {" % name]
        + rows(table, 16, "%3d", "%3d")
        + ["};", ""]
    )


def emit_wide(name, table):
    return (
        ["const uint16_t %s[kWideFoldSize] = {" % name]
        + rows(table, 8, "0x%04X", "U+%04X")
        + ["};", ""]
    )


def generate():
    out = [
        "// Diacritic folding tables: one for each code page the folded matcher knows,",
        "// one for the UTF-16 units U+0000 to U+024F, and the units of the BMP that",
        "// NFKC keeps as they are. Generated by tools/gen_fold_tables.py from Python's",
        "// code-page codecs and Unicode data; do not edit by hand, run the script",
        "// (ctest checks that this file matches its output).",
        '#include "database/foldtables.h"',
        "",
        "// clang-format off",
    ]
    out += emit_byte("foldTableIdentity", list(range(256)))
    for name, codec in BYTE_TABLES:
        out += emit_byte(name, byte_table(name, codec))
    out += emit_wide("wideFoldIdentity", list(range(WIDE_SIZE)))
    out += emit_wide("wideFoldTable", wide_table())
    out += emit_bits("nfkcStableBits", nfkc_stable_bits())
    out += emit_bits("nfkcSettlingBits", nfkc_settling_bits())
    out.append("// clang-format on")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description="Generate the diacritic folding tables.")
    group = parser.add_mutually_exclusive_group()
    group.add_argument("-o", "--output", help="write the source to this file")
    group.add_argument("--check", metavar="FILE", help="compare FILE with the generated source")
    args = parser.parse_args()
    source = generate()
    if args.check:
        with open(args.check, encoding="utf-8") as f:
            committed = f.read()
        if committed != source:
            sys.stdout.writelines(
                difflib.unified_diff(
                    committed.splitlines(True), source.splitlines(True), args.check, "generated"
                )
            )
            return 1
        return 0
    if args.output:
        with open(args.output, "w", encoding="utf-8", newline="\n") as f:
            f.write(source)
    else:
        sys.stdout.write(source)
    return 0


if __name__ == "__main__":
    sys.exit(main())
