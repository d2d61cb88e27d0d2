#!/usr/bin/env python3
"""Writes the program's icon, tapdock.ico: one 32 x 32 image with 32 bits per pixel.

The picture is a blue tile with the top strip of a screen and, at the strip's left end where the
Start button sits, a stylus tap with the ring of a tap-and-hold around it. Every pixel is
computed with integers on a 4 x 4 grid of samples, so the file comes out the same byte for byte
on every machine.

    python3 make_icon.py [OUTPUT]      (default: tapdock.ico beside this script)
"""

import os
import struct
import sys

SIZE = 32
GRID = 4  # samples per pixel along each axis
TILE_RADIUS = 6
TILE_TOP = (0x2B, 0x7F, 0xC8)
TILE_BOTTOM = (0x17, 0x4A, 0x80)
STRIP = (0xDD, 0xE8, 0xF3)
DOT = (0xFF, 0xFF, 0xFF)
RING = (0xFF, 0xC4, 0x3D)


def inside_tile(x, y):
    """x, y in sample units; a square with rounded corners filling the icon."""
    side = SIZE * GRID - 1
    radius = TILE_RADIUS * GRID
    cx = min(max(x, radius), side - radius)
    cy = min(max(y, radius), side - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def within(x, y, centre, low, high):
    """Between the circles of radius low and high around centre, all in sample units."""
    dx = x - centre[0]
    dy = y - centre[1]
    distance = dx * dx + dy * dy
    return low * low <= distance <= high * high


def colour_of_sample(x, y):
    """Colour and opacity (0 or 255) of one sample, x and y in sample units."""
    if not inside_tile(x, y):
        return (0, 0, 0), 0
    # The middle of pixel (11, 11).
    tap = (11 * GRID + GRID // 2, 11 * GRID + GRID // 2)
    if within(x, y, tap, 0, 14):
        return DOT, 255
    if within(x, y, tap, 24, 34):
        return RING, 255
    if 4 * GRID <= y < 9 * GRID and 4 * GRID <= x < 28 * GRID:
        return STRIP, 255
    shade = y * 255 // (SIZE * GRID - 1)
    return tuple(top + (bottom - top) * shade // 255 for top, bottom in zip(TILE_TOP, TILE_BOTTOM)), 255


def pixel(px, py):
    """Blue, green, red, alpha of one pixel: the average of its samples, colour premultiplied
    by opacity and then divided back out."""
    red = green = blue = alpha = 0
    for sy in range(GRID):
        for sx in range(GRID):
            (r, g, b), a = colour_of_sample(px * GRID + sx, py * GRID + sy)
            red += r * a
            green += g * a
            blue += b * a
            alpha += a
    if alpha == 0:
        return bytes((0, 0, 0, 0))
    return bytes((blue // alpha, green // alpha, red // alpha, alpha // (GRID * GRID)))


def icon_file():
    # Colour rows bottom-up, as a bitmap stores them.
    colour = b"".join(pixel(x, y) for y in reversed(range(SIZE)) for x in range(SIZE))
    # The mask rows (one bit a pixel, rows padded to 32 bits): set where the pixel is clear.
    mask = bytearray()
    for y in reversed(range(SIZE)):
        bits = 0
        for x in range(SIZE):
            if pixel(x, y)[3] == 0:
                bits |= 1 << (SIZE - 1 - x)
        mask += struct.pack(">I", bits)
    image_size = len(colour) + len(mask)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, image_size, 0, 0, 0, 0)
    image = header + colour + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "tapdock.ico")
    with open(output, "wb") as stream:
        stream.write(icon_file())


if __name__ == "__main__":
    main()
