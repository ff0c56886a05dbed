#!/usr/bin/env python3
"""Draws the game's effect sprites and writes them as small PNG files into content/sprites/.

Only the standard library is used: shapes are evaluated per pixel with 4x4 supersampling for
smooth edges, and the PNG is assembled by hand (zlib for the image data). A sprite in a
subfolder is named by its path, e.g. content/sprites/FX/Spark.png is the sprite "FX/Spark".
Run it again after changing a shape; the output is deterministic.
"""
import math
import os
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "sprites")


def png_bytes(width, height, rgba):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = bytearray()
    stride = width * 4
    for y in range(height):
        raw.append(0)  # no filter
        raw.extend(rgba[y * stride:(y + 1) * stride])
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


def draw(width, height, shader, samples=4):
    """shader(u, v) -> (r, g, b, a) in 0..1, u and v in 0..1 across the sprite, v down."""
    out = bytearray(width * height * 4)
    inv = 1.0 / (samples * samples)
    for y in range(height):
        for x in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    u = (x + (sx + 0.5) / samples) / width
                    v = (y + (sy + 0.5) / samples) / height
                    r, g, b, a = shader(u, v)
                    # premultiplied accumulation keeps edges from darkening
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            a = acc[3] * inv
            i = (y * width + x) * 4
            if a > 0:
                out[i] = min(255, int(acc[0] / acc[3] * 255 + 0.5))
                out[i + 1] = min(255, int(acc[1] / acc[3] * 255 + 0.5))
                out[i + 2] = min(255, int(acc[2] / acc[3] * 255 + 0.5))
            out[i + 3] = min(255, int(a * 255 + 0.5))
    return out


def radius(u, v):
    return math.hypot(u - 0.5, v - 0.5) * 2  # 0 at the centre, 1 at the edge midpoints


def spark(u, v):
    r = radius(u, v)
    glow = max(0.0, 1 - r) ** 2
    return (1.0, 0.95, 0.7, glow)


def ring(u, v):
    r = radius(u, v)
    a = max(0.0, 1 - abs(r - 0.75) / 0.15)
    return (1.0, 1.0, 1.0, a)


def smoke(u, v):
    r = radius(u, v)
    # a soft blob with a few lumps so it does not look like a perfect disc
    ang = math.atan2(v - 0.5, u - 0.5)
    edge = 0.85 + 0.1 * math.sin(ang * 5) + 0.05 * math.sin(ang * 3 + 1)
    a = max(0.0, min(1.0, (edge - r) / 0.35)) * 0.8
    return (0.92, 0.92, 0.9, a)


def star(u, v):
    x, y = u - 0.5, v - 0.5
    ang = math.atan2(y, x)
    r = math.hypot(x, y) * 2
    edge = 0.45 + 0.5 * (0.5 + 0.5 * math.cos(ang * 5)) ** 3
    return (1.0, 0.85, 0.2, 1.0 if r < edge else 0.0)


def splash(u, v):
    r = radius(u, v)
    drops = 1.0 if r < 0.35 else 0.0
    ang = math.atan2(v - 0.5, u - 0.5)
    if 0.55 < r < 0.95 and math.cos(ang * 7) > 0.6:
        drops = 1.0 - (r - 0.55) / 0.4
    return (0.75, 0.9, 1.0, drops * 0.9)


def dust(u, v):
    r = radius(u, v)
    return (0.85, 0.75, 0.5, max(0.0, 1 - r) * 0.7)


def shadow(u, v):
    r = radius(u, v)
    return (0.0, 0.0, 0.0, max(0.0, 1 - r) * 0.5)


def target(u, v):
    r = radius(u, v)
    a = 1.0 if (abs(r - 0.8) < 0.08 or abs(r - 0.45) < 0.08 or r < 0.12) else 0.0
    return (1.0, 1.0, 1.0, a)


def flag(u, v):
    # a pole on the left with a red pennant at the top
    if u < 0.12:
        return (0.95, 0.95, 0.95, 1.0)
    if v < 0.4 and (u - 0.12) < (0.88 * (1 - abs(v - 0.2) / 0.2)):
        return (0.9, 0.12, 0.12, 1.0)
    return (0, 0, 0, 0.0)


SPRITES = [
    ("FX/Spark", 32, 32, spark),
    ("FX/Ring", 64, 64, ring),
    ("FX/Smoke", 64, 64, smoke),
    ("FX/Star", 32, 32, star),
    ("FX/Splash", 64, 64, splash),
    ("FX/Dust", 32, 32, dust),
    ("FX/Shadow", 32, 32, shadow),
    ("FX/Target", 64, 64, target),
    ("FX/Flag", 32, 64, flag),
]


def main(argv):
    root = argv[1] if len(argv) > 1 else ROOT
    for name, w, h, shader in SPRITES:
        path = os.path.join(root, *name.split("/")) + ".png"
        os.makedirs(os.path.dirname(path), exist_ok=True)
        data = png_bytes(w, h, draw(w, h, shader))
        with open(path + ".tmp", "wb") as f:
            f.write(data)
        os.replace(path + ".tmp", path)
        print(f"{path} {w}x{h} {len(data)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
