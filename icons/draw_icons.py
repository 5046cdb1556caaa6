#!/usr/bin/python3
"""Draws Mirvo's application icon and writes the icon set beside this script.

The picture: a shield in #0D6EFD whose left half is solid and whose right half
is an outline, on a transparent background. Each size is drawn from the shape
itself with supersampling, so small sizes stay sharp instead of being scaled
down from the large one.

Writes NxN.png for the seven icon sizes, 128x128@2x.png (256 px) and icon.ico
(the seven PNGs in ascending order, which windres turns into the icon group).
Only the standard library is used: run it with /usr/bin/python3.
"""

import math
import os
import struct
import zlib

COLOUR = (0x0D, 0x6E, 0xFD)
SIZES = (16, 24, 32, 48, 64, 128, 256)

# The shield in unit coordinates, symmetric about x = 0.5: the top edge dips
# slightly towards the middle, the sides run straight down to `SHOULDER`, then
# close in to a point at `BOTTOM`.
TOP = 0.05
BOTTOM = 0.97
SHOULDER = 0.50
HALF_WIDTH = 0.41
TOP_DIP = 0.05


class Shield:
    def __init__(self, top, bottom, shoulder, half_width, dip):
        self.top = top
        self.bottom = bottom
        self.shoulder = shoulder
        self.half_width = half_width
        self.dip = dip

    def contains(self, x, y):
        dx = abs(x - 0.5)
        if dx > self.half_width or y > self.bottom:
            return False
        t = dx / self.half_width
        if y < self.top + self.dip * (1.0 - t * t):
            return False
        if y <= self.shoulder:
            return True
        s = (y - self.shoulder) / (self.bottom - self.shoulder)
        return dx <= self.half_width * math.cos(s * math.pi / 2)


def shapes(size):
    # The outline keeps at least about 1.3 pixels at the small sizes.
    stroke = max(0.075, 1.3 / size)
    outer = Shield(TOP, BOTTOM, SHOULDER, HALF_WIDTH, TOP_DIP)
    inner = Shield(TOP + stroke, BOTTOM - stroke * 2.0, SHOULDER, HALF_WIDTH - stroke, TOP_DIP)
    return outer, inner


def coverage(size):
    outer, inner = shapes(size)
    samples = 8 if size <= 64 else 4
    step = 1.0 / (size * samples)
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            hits = 0
            for sy in range(samples):
                y = (py * samples + sy + 0.5) * step
                for sx in range(samples):
                    x = (px * samples + sx + 0.5) * step
                    if outer.contains(x, y) and (x < 0.5 or not inner.contains(x, y)):
                        hits += 1
            row.append(round(255 * hits / (samples * samples)))
        rows.append(row)
    return rows


def png(size):
    raw = bytearray()
    for row in coverage(size):
        raw.append(0)  # filter: none
        for alpha in row:
            raw.extend(COLOUR + (alpha,) if alpha else (0, 0, 0, 0))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def ico(images):
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = bytearray()
    for size, data in images:
        side = 0 if size == 256 else size
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return header + bytes(entries) + b"".join(data for _, data in images)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    images = [(size, png(size)) for size in SIZES]
    outputs = {f"{size}x{size}.png": data for size, data in images}
    outputs["128x128@2x.png"] = dict(images)[256]
    outputs["icon.ico"] = ico(images)
    for name, data in outputs.items():
        with open(os.path.join(here, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
