#!/usr/bin/env python3
"""Draws the program icon: a grey keyboard with one key framed in yellow (the selected zone)
and one red key (a locked key), on a transparent background.

Each small size is drawn for its own grid of whole pixels (16, 22, 24 and 32); the larger ones
are those enlarged by whole factors (48 = 24 x 2; 64, 128, 256 = 32 x 2, 4, 8), so that every
edge stays sharp. The SVG is the 32-pixel drawing as vector rectangles. Also writes the
Windows icon (16, 24, 32, 48 and 256 in one .ico). Run from anywhere; writes beside itself and
into resources/. Uses the standard library only."""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.dirname(HERE)

OUTLINE = (0x30, 0x30, 0x30, 255)
BODY = (0x80, 0x80, 0x80, 255)
KEY_TOP = (0xFF, 0xFF, 0xFF, 255)
KEY = (0xC8, 0xC8, 0xC8, 255)
SELECT = (0xFF, 0xD8, 0x00, 255)
LOCKED = (0xD8, 0x20, 0x20, 255)
LOCKED_TOP = (0xFF, 0x80, 0x80, 255)

# size: key width, key height, columns, rows, the selected key (column, row), the locked key
LAYOUTS = {
    16: (2, 2, 4, 3, (1, 1), None),
    22: (3, 3, 4, 3, (1, 1), (3, 2)),
    24: (3, 3, 5, 3, (2, 1), (4, 2)),
    32: (4, 4, 5, 3, (2, 1), (4, 2)),
}


def rects(size):
    """The drawing as (x, y, w, h, colour) rectangles, later ones above earlier ones."""
    kw, kh, cols, rows, selected, locked = LAYOUTS[size]
    width = cols * kw + (cols + 1) + 2
    height = rows * kh + (rows + 1) + 2
    x0 = (size - width) // 2
    y0 = (size - height + 1) // 2
    out = [(x0, y0, width, height, OUTLINE), (x0 + 1, y0 + 1, width - 2, height - 2, BODY)]
    for r in range(rows):
        for c in range(cols):
            kx = x0 + 2 + c * (kw + 1)
            ky = y0 + 2 + r * (kh + 1)
            top, face = (LOCKED_TOP, LOCKED) if (c, r) == locked else (KEY_TOP, KEY)
            if (c, r) == selected:
                out.append((kx - 1, ky - 1, kw + 2, kh + 2, SELECT))
            out.append((kx, ky, kw, kh, face))
            out.append((kx, ky, kw, 1, top))
    return out


def pixels(size):
    grid = [[(0, 0, 0, 0)] * size for _ in range(size)]
    for x, y, w, h, colour in rects(size):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                grid[yy][xx] = colour
    return grid


def enlarged(grid, factor):
    return [[p for p in row for _ in range(factor)] for row in grid for _ in range(factor)]


def png(grid):
    size = len(grid)
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in grid)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def svg():
    lines = ['<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32"'
             ' shape-rendering="crispEdges">']
    for x, y, w, h, (r, g, b, _) in rects(32):
        lines.append(f'  <rect x="{x}" y="{y}" width="{w}" height="{h}" fill="#{r:02x}{g:02x}{b:02x}"/>')
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def main():
    images = {}
    for size in LAYOUTS:
        images[size] = pixels(size)
    images[48] = enlarged(images[24], 2)
    for factor in (2, 4, 8):
        images[32 * factor] = enlarged(images[32], factor)
    encoded = {size: png(grid) for size, grid in images.items()}
    for size, data in encoded.items():
        with open(os.path.join(HERE, f"tovrik-toolbar-editor-{size}.png"), "wb") as f:
            f.write(data)
    with open(os.path.join(HERE, "tovrik-toolbar-editor.svg"), "w") as f:
        f.write(svg())
    # The Windows icon: PNG entries, which Windows reads from Vista on.
    sizes = [16, 24, 32, 48, 256]
    header = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    entries = b""
    body = b""
    for size in sizes:
        data = encoded[size]
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        body += data
    with open(os.path.join(RESOURCES, "tovrik-toolbar-editor.ico"), "wb") as f:
        f.write(header + entries + body)


if __name__ == "__main__":
    main()
