#!/usr/bin/env python3
"""Makes the seeds of the picture decoders' fuzz targets with r72tool.

usage: make_picture_seeds.py PATH/TO/r72tool

Writes small PNG pictures (a gradient with flat blocks, with and without
transparency), encodes them as ED8 (bit stream), EDT, an EDT difference
image and JPEG, and adds a copy of each cut short.
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png(path, width, height, pixel):
    """Writes an RGBA PNG; pixel(x, y) gives (r, g, b, a)."""
    raw = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw)))
        out.write(chunk(b"IEND", b""))


def picture(x, y):
    if (x // 4 + y // 4) % 3 == 0:
        return (40, 40, 40, 255)
    return (x * 16 % 256, y * 16 % 256, (x + y) * 8 % 256, 0 if x == y else 255)


def changed(x, y):
    return (255, 0, 0, 255) if 3 <= x < 7 and y == 5 else picture(x, y)


def main():
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        png(os.path.join(work, "a.png"), 16, 12, picture)
        png(os.path.join(work, "b.png"), 16, 12, changed)
        outputs = {
            "ed8_decode_fuzz": [("gradient.ed8", ["a.png"], []), ("chunks.ed8", ["a.png"], ["--cx"])],
            "edt_decode_fuzz": [("gradient.edt", ["a.png"], []), ("difference.edt", ["b.png"], ["--base", "BASE.EDT"])],
            "jpeg_decode_fuzz": [("gradient.jpg", ["a.png"], [])],
        }
        subprocess.run([tool, "img", "encode", os.path.join(work, "a.png"), os.path.join(work, "BASE.EDT")], check=True)
        for target, seeds in outputs.items():
            folder = os.path.join(HERE, "seeds", target)
            os.makedirs(folder, exist_ok=True)
            for name, inputs, options in seeds:
                options = [os.path.join(work, o) if o.endswith(".EDT") else o for o in options]
                path = os.path.join(folder, name)
                subprocess.run([tool, "img", "encode", os.path.join(work, inputs[0]), path] + options, check=True)
                data = open(path, "rb").read()
                with open(os.path.join(folder, "short_" + name), "wb") as out:
                    out.write(data[: len(data) * 2 // 3])
        subprocess.run([tool, "img", "companion", os.path.join(work, "a.png"),
                        os.path.join(HERE, "seeds", "ed8_decode_fuzz", "_companion.ed8")], check=True)


if __name__ == "__main__":
    main()
