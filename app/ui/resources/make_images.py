#!/usr/bin/env python3
"""Draws the shell's named images (simple anti-aliased icons) into images/ and the autolaunch
animation into autolaunch@2x.gif. Run it again after changing a drawing; the files are committed.

    python3 app/ui/resources/make_images.py   # needs ffmpeg for the GIF
"""
import math
import os
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 64
SAMPLES = 4  # per axis, for anti-aliasing


def png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def icon(path, colour, inside):
    """A filled circle of the colour with a white figure: inside(u, v) says whether the point (in
    0..1 units of the icon) belongs to the figure."""
    r, g, b = colour
    def pixel(x, y):
        disc = figure = 0
        for sy in range(SAMPLES):
            for sx in range(SAMPLES):
                u = (x + (sx + 0.5) / SAMPLES) / SIZE
                v = (y + (sy + 0.5) / SAMPLES) / SIZE
                if math.hypot(u - 0.5, v - 0.5) <= 0.47:
                    disc += 1
                    figure += inside(u, v)
        n = SAMPLES * SAMPLES
        if disc == 0:
            return (0, 0, 0, 0)
        w = figure / disc
        return (round(r + (255 - r) * w), round(g + (255 - g) * w), round(b + (255 - b) * w), round(255 * disc / n))
    png(path, SIZE, SIZE, pixel)


def lines(width, *segments):
    return lambda u, v: any(segment_distance(u, v, *s) <= width for s in segments)


def main():
    images = os.path.join(HERE, "images")
    icon(os.path.join(images, "Notification", "SuccessIcon.png"), (46, 160, 90),
         lines(0.055, (0.28, 0.52, 0.43, 0.67), (0.43, 0.67, 0.72, 0.36)))
    icon(os.path.join(images, "Notification", "WarningIcon.png"), (230, 160, 30),
         lambda u, v: segment_distance(u, v, 0.5, 0.25, 0.5, 0.58) <= 0.06 or math.hypot(u - 0.5, v - 0.73) <= 0.065)
    icon(os.path.join(images, "Notification", "ErrorIcon.png"), (210, 60, 60),
         lines(0.055, (0.32, 0.32, 0.68, 0.68), (0.68, 0.32, 0.32, 0.68)))
    def offline(u, v):
        head = math.hypot(u - 0.5, v - 0.38) <= 0.12
        body = v >= 0.58 and v <= 0.78 and math.hypot((u - 0.5) / 1.4, v - 0.8) <= 0.2
        slash = segment_distance(u, v, 0.25, 0.25, 0.75, 0.75) <= 0.04
        return (head or body) != slash
    icon(os.path.join(images, "ExportFlow", "userOffline.png"), (120, 120, 130), offline)

    # The autolaunch animation: a camera dot that pulses, 24 frames at 12 per second.
    with tempfile.TemporaryDirectory() as frames:
        width, height = 240, 160
        for i in range(24):
            phase = 0.5 - 0.5 * math.cos(2 * math.pi * i / 24)
            radius = 30 + 18 * phase
            def pixel(x, y, radius=radius, phase=phase):
                d = math.hypot(x + 0.5 - width / 2, y + 0.5 - height / 2)
                if d <= 24:
                    return (70, 110, 240, 255)
                ring = abs(d - radius)
                if ring <= 3:
                    a = round(255 * (1 - phase) * (1 - ring / 3))
                    return (70, 110, 240, a)
                return (0, 0, 0, 0)
            png(os.path.join(frames, "frame%02d.png" % i), width, height, pixel)
        subprocess.run(["ffmpeg", "-y", "-loglevel", "error", "-framerate", "12", "-i", os.path.join(frames, "frame%02d.png"),
                        "-filter_complex", "[0:v]split[a][b];[a]palettegen=reserve_transparent=1[p];[b][p]paletteuse",
                        "-loop", "0", os.path.join(HERE, "autolaunch@2x.gif")], check=True)


if __name__ == "__main__":
    main()
