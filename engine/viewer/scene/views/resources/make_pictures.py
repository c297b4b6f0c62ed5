#!/usr/bin/env python3
"""Draws the viewer's two resource pictures (run from this folder; the PNGs are committed):
images/cameo-shadow.png, the soft shadow under the presenter cameo: 593 x 587, the bubble's
square at (100, 64), 400 pixels across, the shadow a blurred disc a little below it; and
images/watermark.png, the Lorimo wordmark: 400 x 160, white letters on a dark rounded plate."""

import math
import struct
import zlib


def write_png(path, width, height, rgba_rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rgba_rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def shadow():
    width, height = 593, 587
    cx, cy, radius, blur = 300.0, 264.0 + 18.0, 200.0, 40.0
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) - radius
            # A smooth fall-off from the disc's edge over the blur width.
            a = 0.45 / (1.0 + math.exp(d / (blur / 4.0)))
            row += [0, 0, 0, int(round(255 * a))]
        rows.append(row)
    write_png("images/cameo-shadow.png", width, height, rows)


GLYPHS = {
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
}


def watermark():
    width, height, corner = 400, 160, 28
    cell = 8
    text = "LORIMO"
    text_width = len(text) * 6 * cell - cell
    left, top = (width - text_width) // 2, (height - 7 * cell) // 2
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            # Rounded plate: distance to the inner rectangle.
            dx = max(corner - x, x - (width - 1 - corner), 0)
            dy = max(corner - y, y - (height - 1 - corner), 0)
            inside = math.hypot(dx, dy) <= corner
            pixel = [0, 0, 0, 0]
            if inside:
                pixel = [28, 34, 48, 200]
                gx, gy = x - left, y - top
                if 0 <= gx < text_width and 0 <= gy < 7 * cell:
                    index, column = divmod(gx // cell, 6)
                    if column < 5 and GLYPHS[text[index]][gy // cell][column] == "1":
                        pixel = [255, 255, 255, 255]
            row += pixel
        rows.append(row)
    write_png("images/watermark.png", width, height, rows)


if __name__ == "__main__":
    shadow()
    watermark()
