#!/usr/bin/python3
"""Makes the game's two fonts: the characters its texts use, cut out of two Debian fonts.

    /usr/bin/python3 content/fonts/subset.py          # writes HouseSans.ttf and HouseHei.ttf
    /usr/bin/python3 content/fonts/subset.py --list   # only prints the characters

The Latin face comes from fonts-open-sans (OpenSans-Regular.ttf), the Chinese one from
fonts-wqy-microhei (WenQuanYi Micro Hei, the first face of its collection); both are under the
Apache License 2.0 (LICENSE-Apache-2.0.txt beside this script). The characters are every one
that the text catalogues, the clips, the credits and the runtime demo hold, with all of printable ASCII and
a few marks of punctuation on top, so that a password, a number or a name typed into a
catalogue later still draws. Each subset is renamed, so that the game always finds its own
copy and never an installed font of the same name. Needs python3-fonttools.
"""
import glob
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))

SOURCES = ["content/text/*.xml", "content/clips/*.xml", "content/credits.xml", "app/Demo.cpp"]
EXTRA = "".join(chr(c) for c in range(0x20, 0x7F)) + "\u00a0\u00b7\u00d7\u2013\u2014\u2018\u2019\u201c\u201d\u2026\u00a9"

FONTS = [
    # (output, source file, face in a collection, family name, which characters)
    ("HouseSans.ttf", "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf", 0, "House Sans", "latin"),
    ("HouseHei.ttf", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0, "House Hei", "all"),
]


def characters():
    chars = set(EXTRA)
    for pattern in SOURCES:
        for path in sorted(glob.glob(os.path.join(ROOT, pattern))):
            with open(path, encoding="utf-8") as f:
                chars.update(c for c in f.read() if c >= " ")
    return "".join(sorted(chars))


def latin(chars):
    # Everything below the CJK blocks and their punctuation: Latin, its marks, general punctuation.
    return "".join(c for c in chars if ord(c) < 0x2E80 and not (0x2000 <= ord(c) < 0x2070 and c not in EXTRA))


def rename(font, family):
    ps = family.replace(" ", "")
    names = {1: family, 2: "Regular", 3: ps + "-Regular", 4: family, 6: ps + "-Regular", 16: family, 17: "Regular"}
    table = font["name"]
    for rec in list(table.names):
        if rec.nameID in (1, 2, 3, 4, 6, 16, 17, 18):
            table.removeNames(nameID=rec.nameID)
    for nid, text in names.items():
        table.setName(text, nid, 3, 1, 0x409)  # Windows, Unicode BMP, English
        table.setName(text, nid, 1, 0, 0)  # Macintosh, Roman, English


def make(out, source, face, family, text):
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.drop_tables += ["DSIG"]
    options.font_number = face
    font = subset.load_font(source, options)
    sub = subset.Subsetter(options)
    sub.populate(text=text)
    sub.subset(font)
    rename(font, family)
    path = os.path.join(HERE, out)
    subset.save_font(font, path, options)
    print("%s: %d characters, %d bytes" % (out, len(TTFont(path).getBestCmap()), os.path.getsize(path)))


def main():
    chars = characters()
    if "--list" in sys.argv:
        print(chars)
        return
    for out, source, face, family, which in FONTS:
        if not os.path.exists(source):
            sys.exit("subset: %s is missing (apt-get install fonts-open-sans fonts-wqy-microhei)" % source)
        make(out, source, face, family, latin(chars) if which == "latin" else chars)


if __name__ == "__main__":
    main()
