#!/usr/bin/env python3
"""Draws tornquil.ico: a clipboard holding one line, at 32x32 and 16x16 in
the 16 standard colours, which every Windows since 95 can show."""
import struct
import sys

PALETTE = [  # the 16 VGA colours, as (r, g, b)
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, OLIVE, SILVER, GREY, RED, WHITE = 0, 3, 7, 8, 9, 15
CLEAR = None


def colour_at(x, y):
    """The picture on a 32x32 grid: a board, a sheet, a clip, one red line."""
    if 11 <= x <= 20 and 1 <= y <= 5:
        return GREY if x in (11, 20) or y in (1, 5) else SILVER
    if 4 <= x <= 27 and 3 <= y <= 30:
        if x in (4, 27) or y in (3, 30):
            return BLACK
        if 7 <= x <= 24 and 8 <= y <= 27:
            if 10 <= x <= 21 and 15 <= y <= 17:
                return RED
            if 10 <= x <= 21 and y in (11, 20, 23):
                return GREY
            return WHITE
        return OLIVE
    return CLEAR


def image(size):
    scale = 32 // size
    pixels = [[colour_at(x * scale, y * scale) for x in range(size)]
              for y in range(size)]
    xor_stride = (size * 4 + 31) // 32 * 4
    and_stride = (size + 31) // 32 * 4
    xor_rows, and_rows = [], []
    for row in reversed(pixels):  # bitmaps are stored bottom-up
        nibbles = [0 if c is CLEAR else c for c in row]
        packed = bytes((nibbles[i] << 4) | nibbles[i + 1]
                       for i in range(0, size, 2))
        xor_rows.append(packed.ljust(xor_stride, b"\0"))
        bits = 0
        for c in row:
            bits = (bits << 1) | (1 if c is CLEAR else 0)
        and_rows.append(bits.to_bytes(size // 8, "big").ljust(and_stride, b"\0"))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0,
                         len(xor_rows) * xor_stride + len(and_rows) * and_stride,
                         0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + b"".join(xor_rows) + b"".join(and_rows)


def main(path):
    images = [image(32), image(16)]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip((32, 16), images):
        directory += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4,
                                 len(data), offset)
        offset += len(data)
    with open(path, "wb") as out:
        out.write(directory + b"".join(images))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tornquil.ico")
