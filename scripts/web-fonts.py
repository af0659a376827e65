#!/usr/bin/python3
"""The web site's typefaces, cut down to the characters the app can show.

Andika covers Latin, Cyrillic and phonetic alphabets in thousands of glyphs; the app writes
English. Each font keeps Latin (with its extensions A), the combining accents, typographic
punctuation, and the few signs the app uses; a first visit downloads about a sixth of the font.

    web-fonts.py subset --out DIR FONT...     writes each FONT's cut-down copy into DIR
    web-fonts.py check --sources ROOT FONT... --full FULLFONT...
        says every character the app's texts use (string literals under ROOT/src, strings of
        ROOT/assets/*.json) that a FULLFONT draws and its cut-down copy FONT lacks; exits 1 if
        there is one

The check runs as a test, so a new text with a character outside the kept ranges fails there,
not as an empty box on a phone.
"""

import json
import pathlib
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# What the app can show: Basic Latin, Latin-1, Latin Extended-A, the combining accents, Greek
# capital sigma and pi, general punctuation (dashes, curly quotes, bullet, ellipsis), the euro,
# trade mark, arrows, minus, square root, less/greater or equal, black circle, the byte-order
# mark, the replacement character.
UNICODES = ("U+0020-007E,U+00A0-017F,U+0300-036F,U+03A3,U+03C0,U+2000-206F,U+20AC,U+2122,"
            "U+2190-2199,U+2212,U+221A,U+2264,U+2265,U+25CF,U+FEFF,U+FFFD")


def subset_fonts(out, fonts):
    out = pathlib.Path(out)
    out.mkdir(parents=True, exist_ok=True)
    for font in fonts:
        target = out / pathlib.Path(font).name
        options = subset.Options()
        options.layout_features = ["*"]
        options.name_IDs = ["*"]
        options.notdef_outline = True
        options.drop_tables += ["Silf", "Sill", "Silt", "Glat", "Gloc", "Feat"]  # Graphite
        loaded = subset.load_font(font, options)
        cutter = subset.Subsetter(options)
        cutter.populate(unicodes=subset.parse_unicodes(UNICODES))
        cutter.subset(loaded)
        subset.save_font(loaded, str(target), options)


def literal_bytes(body):
    """The bytes a C++ string literal's body stands for (escapes decoded)."""
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out += c.encode("utf-8")
            i += 1
            continue
        kind = body[i + 1] if i + 1 < len(body) else ""
        if kind in "uU":
            digits = 4 if kind == "u" else 8
            out += chr(int(body[i + 2:i + 2 + digits], 16)).encode("utf-8")
            i += 2 + digits
        elif kind == "x":
            j = i + 2
            while j < len(body) and j < i + 4 and body[j] in "0123456789abcdefABCDEF":
                j += 1
            out.append(int(body[i + 2:j], 16))
            i = j
        else:
            out += {"n": b"\n", "t": b"\t", "0": b"\0"}.get(kind, kind.encode("utf-8"))
            i += 2
    return bytes(out)


def cpp_literals(text):
    """The string literals of C++ source, comments skipped (raw strings taken whole)."""
    i, n = 0, len(text)
    while i < n:
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
        elif text.startswith("/*", i):
            i = text.find("*/", i + 2)
            i = n if i < 0 else i + 2
        elif text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_at = text.find("(", i)
            delim = text[i + 2:open_at]
            close = text.find(")" + delim + '"', open_at)
            close = n if close < 0 else close
            yield text[open_at + 1:close].encode("utf-8")
            i = close + len(delim) + 2
        elif text[i] == "'":
            j = i + 1
            while j < n and text[j] != "'" and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
        elif text[i] == '"':
            j = i + 1
            while j < n and text[j] != '"' and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            yield literal_bytes(text[i + 1:j])
            i = j + 1
        else:
            i += 1


def json_strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, list):
        for v in value:
            yield from json_strings(v)
    elif isinstance(value, dict):
        for k, v in value.items():
            yield k
            yield from json_strings(v)


def app_characters(root):
    root = pathlib.Path(root)
    chars = set()
    for path in sorted(root.glob("src/**/*")):
        if path.suffix in (".cpp", ".h"):
            for literal in cpp_literals(path.read_text(encoding="utf-8")):
                chars |= set(literal.decode("utf-8", errors="ignore"))
    for path in sorted(root.glob("assets/**/*.json")):
        for s in json_strings(json.loads(path.read_text(encoding="utf-8"))):
            chars |= set(s)
    return {c for c in chars if ord(c) >= 0x20 and not 0x7F <= ord(c) < 0xA0}


def check(root, fonts, full_fonts):
    chars = app_characters(root)
    missing = []
    for font, full in zip(fonts, full_fonts):
        have = set(TTFont(font).getBestCmap())
        whole = set(TTFont(full).getBestCmap())
        for c in sorted(chars):
            if ord(c) in whole and ord(c) not in have:
                missing.append(f"{pathlib.Path(font).name} lacks U+{ord(c):04X} {c!r}")
    for line in missing:
        print(line)
    if missing:
        print(f"web-fonts: {len(missing)} characters of the app's texts are cut from the web "
              f"fonts: widen UNICODES in {pathlib.Path(__file__).name}")
        return 1
    print(f"web-fonts: the {len(chars)} characters of the app's texts are all in "
          f"{len(fonts)} fonts")
    return 0


def main(argv):
    if len(argv) >= 2 and argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0
    if len(argv) >= 4 and argv[1] == "subset" and argv[2] == "--out":
        subset_fonts(argv[3], argv[4:])
        return 0
    if len(argv) >= 5 and argv[1] == "check" and argv[2] == "--sources" and "--full" in argv:
        at = argv.index("--full")
        fonts, full = argv[4:at], argv[at + 1:]
        if len(fonts) != len(full) or not fonts:
            print("web-fonts.py check: as many cut-down fonts as full ones", file=sys.stderr)
            return 2
        return check(argv[3], fonts, full)
    print("usage: web-fonts.py subset --out DIR FONT... | "
          "check --sources ROOT FONT... --full FULLFONT...", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
