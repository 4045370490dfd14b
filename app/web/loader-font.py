#!/usr/bin/python3
"""Cuts the Chinese characters of the loader out of the game's Chinese font, so that the page
can draw the loader before the whole font has come, and writes the page with the characters'
range in it (the template's @LOADER_HEI_RANGE@).

    loader-font.py HEI.ttf LOADER-CLIP.xml INDEX-TEMPLATE OUT-FONT OUT-INDEX

The page gives the browser both: the whole font, then the loader's piece for these characters
alone, which the browser then takes for them. Needs python3-fonttools.
"""
import os
import sys

from fontTools import subset

# The page measures the fonts' height with this character (engine/backends/web/dh_web.js).
METRICS = '\u4e2d'


def main():
    hei, clip, template, out_font, out_index = sys.argv[1:6]
    with open(clip, encoding='utf-8') as f:
        chars = sorted(set(c for c in f.read() if ord(c) >= 0x2E80) | set(METRICS))
    options = subset.Options()
    options.layout_features = ['*']
    options.name_IDs = ['*']
    options.notdef_outline = True
    font = subset.load_font(hei, options)
    sub = subset.Subsetter(options)
    sub.populate(text=''.join(chars))
    sub.subset(font)
    tmp = out_font + '.tmp'
    subset.save_font(font, tmp, options)
    os.replace(tmp, out_font)
    with open(template, encoding='utf-8') as f:
        page = f.read()
    page = page.replace('@LOADER_HEI_RANGE@', ','.join('U+%04X' % ord(c) for c in chars))
    tmp = out_index + '.tmp'
    with open(tmp, 'w', encoding='utf-8') as f:
        f.write(page)
    os.replace(tmp, out_index)


if __name__ == '__main__':
    main()
