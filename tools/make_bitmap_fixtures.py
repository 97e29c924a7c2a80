#!/usr/bin/env python3
"""Writes the tracing-picture fixtures of tests/fixtures/bitmaps: small .bmp
files of every bit count the editor reads, bottom-up and top-down, a core
(12-byte) header, and damaged files named bad_* that must load nothing.

Run from the repository root: tools/make_bitmap_fixtures.py
"""
import os
import struct

OUT = os.path.join(os.path.dirname(__file__), "..", "tests", "fixtures", "bitmaps")

# A 5 x 3 picture: every pixel a different colour, so row order and
# orientation show.
W, H = 5, 3
PIXELS = [[((x * 50 + y * 20) % 256, (y * 90 + 30) % 256, (x * 37 + y * 60 + 10) % 256) for x in range(W)]
          for y in range(H)]  # rows from the top, (r, g, b)


def file_header(rest):
    return b"BM" + struct.pack("<IHHI", 14 + len(rest), 0, 0, 14 + info_offset(rest)) + rest


def info_offset(rest):
    # bfOffBits: header size plus colour table; written by the callers below.
    return struct.unpack_from("<I", rest, 0)[0] + getattr(info_offset, "table", 0)


def info40(w, h, bits, colors_used=0, compression=0):
    return struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, compression, 0, 2835, 2835, colors_used, 0)


def pad(row):
    return row + b"\0" * ((4 - len(row) % 4) % 4)


def rows(encode, top_down=False):
    order = range(H) if top_down else range(H - 1, -1, -1)
    return b"".join(pad(encode(PIXELS[y])) for y in order)


def write(name, header, table, bits_bytes):
    info_offset.table = len(table)
    data = file_header(header + table + bits_bytes)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
    return data


def palette_of(colors, entry=4):
    out = b""
    for (r, g, b) in colors:
        out += bytes([b, g, r]) + (b"\0" if entry == 4 else b"")
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    flat = [p for row in PIXELS for p in row]

    # 24 bits, bottom-up and top-down.
    enc24 = lambda row: b"".join(bytes([b, g, r]) for (r, g, b) in row)
    write("rgb24_bottom_up.bmp", info40(W, H, 24), b"", rows(enc24))
    write("rgb24_top_down.bmp", info40(W, -H, 24), b"", rows(enc24, top_down=True))

    # 32 bits.
    enc32 = lambda row: b"".join(bytes([b, g, r, 0]) for (r, g, b) in row)
    write("rgb32.bmp", info40(W, H, 32), b"", rows(enc32))

    # 16 bits, 5-5-5.
    def enc16(row):
        return b"".join(struct.pack("<H", ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)) for (r, g, b) in row)
    write("rgb16.bmp", info40(W, H, 16), b"", rows(enc16))

    # 8 bits with a full table (colours used 0), and 4 bits with 6 colours.
    pal = sorted(set(flat))
    index = {c: i for i, c in enumerate(pal)}
    table8 = palette_of(pal + [(0, 0, 0)] * (256 - len(pal)))
    write("pal8.bmp", info40(W, H, 8), table8, rows(lambda row: bytes(index[c] for c in row)))
    six = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (255, 255, 255)]

    def enc4(row):
        idx = [(x + sum(row[0])) % 6 for x in range(len(row))]
        idx += [0] * (len(idx) % 2)
        return bytes((idx[i] << 4) | idx[i + 1] for i in range(0, len(idx), 2))
    write("pal4_six_colours.bmp", info40(W, H, 4, colors_used=6), palette_of(six), rows(enc4))

    # 1 bit, black and white.
    def enc1(row):
        bits = [(x % 2) for x in range(len(row))]
        v = 0
        for i, b in enumerate(bits):
            v |= b << (7 - i)
        return bytes([v])
    write("mono1.bmp", info40(W, H, 1), palette_of([(0, 0, 0), (255, 255, 255)]), rows(enc1))

    # A core header of 12 bytes with a 3-byte colour table entry.
    core = struct.pack("<IHHHH", 12, W, H, 1, 24)
    write("core24.bmp", core, b"", rows(enc24))

    # Damaged files.
    good = write("bad_truncated.bmp", info40(W, H, 24), b"", rows(enc24))
    with open(os.path.join(OUT, "bad_truncated.bmp"), "wb") as f:
        f.write(good[:-7])  # the last row cut short
    write("bad_lying_height.bmp", info40(W, 4000, 24), b"", rows(enc24))
    write("bad_colour_count.bmp", info40(W, H, 4, colors_used=17), palette_of(six * 3)[:17 * 4], rows(enc4))
    write("bad_bit_count.bmp", info40(W, H, 7), b"", rows(enc24))
    write("bad_header_size.bmp", struct.pack("<I", 100000) + info40(W, H, 24)[4:], b"", rows(enc24))


if __name__ == "__main__":
    main()
