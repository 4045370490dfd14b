#!/usr/bin/env python3
"""Shows a picture of the game as a player with a colour vision deficiency sees it.

    python3 tools/colour-blind.py IN.png OUT-PREFIX        # writes OUT-PREFIX-deuteranopia.png,
                                                           # -protanopia.png and -tritanopia.png
    python3 tools/colour-blind.py IN.png OUT-PREFIX --sheet  # the three beside the picture, in one PNG

Each simulation is the full-severity matrix of Machado, Oliveira and Fernandes (2009), applied in
linear RGB. The PNG reader and writer are our own (8-bit RGB or RGBA, not interlaced, as the
screenshots and the preview tool write them), so the script needs nothing beyond python3.
"""
import struct
import sys
import zlib

MATRICES = {
    "protanopia": ((0.152286, 1.052583, -0.204868), (0.114503, 0.786281, 0.099216), (-0.003882, -0.048116, 1.051998)),
    "deuteranopia": ((0.367322, 0.860646, -0.227968), (0.280085, 0.672501, 0.047413), (-0.011820, 0.042940, 0.968881)),
    "tritanopia": ((1.255528, -0.076749, -0.178779), (-0.078411, 0.930809, 0.147602), (0.004733, 0.691367, 0.303900)),
}


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise SystemExit(f"{path}: only 8-bit RGB or RGBA without interlace")
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line[k] for k in range(stride) if bpp == 3 or k % 4 != 3))
        prev = line
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + r for r in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


TO_LINEAR = [((v / 255) / 12.92 if v / 255 <= 0.04045 else ((v / 255 + 0.055) / 1.055) ** 2.4) for v in range(256)]


def to_srgb(v):
    v = min(max(v, 0.0), 1.0)
    return int(round(255 * (12.92 * v if v <= 0.0031308 else 1.055 * v ** (1 / 2.4) - 0.055)))


def simulate(rows, m):
    cache, out = {}, []
    for r in rows:
        line = bytearray(len(r))
        for i in range(0, len(r), 3):
            px = r[i:i + 3]
            got = cache.get(px)
            if got is None:
                lr, lg, lb = TO_LINEAR[px[0]], TO_LINEAR[px[1]], TO_LINEAR[px[2]]
                got = bytes(to_srgb(m[k][0] * lr + m[k][1] * lg + m[k][2] * lb) for k in range(3))
                cache[px] = got
            line[i:i + 3] = got
        out.append(bytes(line))
    return out


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip())
        return 2
    width, height, rows = read_png(argv[1])
    views = {name: simulate(rows, m) for name, m in MATRICES.items()}
    if "--sheet" in argv[3:]:
        # the picture and its three simulations, two by two
        order = [rows, views["deuteranopia"], views["protanopia"], views["tritanopia"]]
        sheet = [order[0][y] + order[1][y] for y in range(height)] + [order[2][y] + order[3][y] for y in range(height)]
        write_png(argv[2] + "-sheet.png", width * 2, height * 2, sheet)
        print(f"wrote {argv[2]}-sheet.png (as seen; deuteranopia; protanopia; tritanopia)")
    else:
        for name, view in views.items():
            write_png(f"{argv[2]}-{name}.png", width, height, view)
            print(f"wrote {argv[2]}-{name}.png")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
