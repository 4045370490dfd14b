#!/usr/bin/python3
"""Packs the content folder for the page in two parts: what the loader needs for its first
picture and its choice of language (the clips, the texts, the loader's and the buttons' art),
which the page fetches before the game starts, and the rest (the rooms', cutscenes' and
screens' art, the licences), which it fetches in the background once the first picture is up.
The authors' notes and sources stay out; the fonts and sounds are files of the site.

    make-packs.py CONTENT-FOLDER FIRST.pack REST.pack

A pack is a little-endian 32-bit length, that many bytes of a JSON list of [path, size] (paths
under /content), then the files' bytes one after the other in that order.
"""
import json
import os
import struct
import sys

# Under content/, the folders and files the loader reads before the player picks a language.
FIRST = ('clips/', 'text/', 'art/loader/', 'art/ui/', 'contracts.xml', 'credits.xml')
LEFT_OUT_FOLDERS = ('fonts', 'sound')
LEFT_OUT_ENDINGS = ('.md', '.py')


def files_of(content):
    for root, dirs, names in os.walk(content):
        rel_root = os.path.relpath(root, content).replace(os.sep, '/')
        if rel_root == '.':
            dirs[:] = [d for d in dirs if d not in LEFT_OUT_FOLDERS]
        dirs.sort()
        for n in sorted(names):
            if n.endswith(LEFT_OUT_ENDINGS):
                continue
            yield n if rel_root == '.' else rel_root + '/' + n


def write(path, content, rels):
    index, blobs = [], []
    for rel in rels:
        with open(os.path.join(content, rel), 'rb') as f:
            data = f.read()
        index.append(['/content/' + rel, len(data)])
        blobs.append(data)
    head = json.dumps(index, separators=(',', ':')).encode()
    tmp = path + '.tmp'
    with open(tmp, 'wb') as f:
        f.write(struct.pack('<I', len(head)))
        f.write(head)
        for b in blobs:
            f.write(b)
    os.replace(tmp, path)


def main():
    content, first, rest = sys.argv[1:4]
    rels = list(files_of(content))
    write(first, content, [r for r in rels if r.startswith(FIRST)])
    write(rest, content, [r for r in rels if not r.startswith(FIRST)])


if __name__ == '__main__':
    main()
