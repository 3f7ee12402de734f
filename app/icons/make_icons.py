#!/usr/bin/env python3
"""Draws Vantile's three icons again. Run by hand from this folder; the outputs are committed.

png_image0.png  16x16 RGBA: a framed landscape (light-blue frame, green tree, blue sky, green ground)
png_image1.png  16x16 RGBA: an open door (grey frame, brown door swung open, yellow knob)
png_image0@2x.png, png_image1@2x.png
                the same two drawn afresh at 32x32, with the same coverage alpha, for
                screens of device pixel ratio 2
main_icon.ico   32x32, 4 bits per pixel in the standard 16 colours, with a transparency mask:
                a teal disc behind a striped upright column, crossed by a yellow lightning bolt
main_icon.png   the same 32x32 picture as RGBA, for the desktop's icon theme
main_icon_N.png the same design drawn afresh at N = 16, 48 and 256 px (RGBA, soft edges),
                for the icon theme's other sizes

Standard library only, so the icons can be redrawn on any machine with Python 3.
"""
import struct
import zlib

SAMPLES = 4  # supersamples per axis: coverage gives the soft (partly transparent) edges


def png_bytes(width, height, rgba_rows):
    """A non-interlaced 8-bit RGBA PNG; every row uses filter type 0."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rgba_rows)
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def render_soft(size, shade):
    """shade(x, y) gives an (r, g, b) or None at a point; returns RGBA rows with coverage as alpha."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            hits = []
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = shade(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                    if c is not None:
                        hits.append(c)
            if not hits:
                row.append((0, 0, 0, 0))
                continue
            n = len(hits)
            r, g, b = (round(sum(h[i] for h in hits) / n) for i in range(3))
            row.append((r, g, b, round(255 * n / SAMPLES ** 2)))
        rows.append(row)
    return rows


def in_round_rect(x, y, left, top, right, bottom, radius):
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2 and left <= x <= right and top <= y <= bottom


def landscape(x, y):
    if not in_round_rect(x, y, 0.5, 1.5, 15.5, 14.5, 1.5):
        return None
    if not in_round_rect(x, y, 2.0, 3.0, 14.0, 13.0, 0.5):
        return (150, 205, 245)                     # light-blue frame
    if (x - 7.0) ** 2 + (y - 6.6) ** 2 <= 2.7 ** 2:
        return (34, 139, 34)                       # tree crown
    if 6.4 <= x <= 7.6 and 8.5 <= y <= 11.2:
        return (112, 72, 32)                       # trunk
    if y >= 10.5 - 0.15 * (x - 2.0):
        return (76, 168, 60)                       # ground
    return (86, 150, 232)                          # sky


def open_door(x, y):
    in_frame = 2.6 <= x <= 13.4 and 0.6 <= y <= 15.4  # off the pixel grid: soft edges
    in_opening = 4.5 <= x <= 11.5 and 2.5 <= y <= 15.0
    # The door hangs on the left post and swings towards the viewer: its free edge is taller.
    t = (x - 4.5) / 5.5
    in_door = 0.0 <= t <= 1.0 and 2.5 - 1.5 * t <= y <= min(14.5 + 0.5 * t, 15.0)
    if in_door:
        if (x - 8.6) ** 2 + (y - 8.6) ** 2 <= 0.9 ** 2:
            return (245, 215, 40)                  # knob
        return (150, 90, 40)                       # door leaf
    if in_opening:
        return (40, 40, 52)                        # dark doorway
    if in_frame:
        return (150, 150, 150)                     # grey frame
    return None


# The standard 16-colour palette, index order as in 4-bit bitmaps.
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
       (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
       (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, NAVY, TEAL, YELLOW, WHITE, AQUA = 0, 4, 6, 11, 15, 14

BOLT = [(23, 2), (11, 17), (16, 17), (9, 30), (22, 13), (17, 13), (23, 2)]


def inside_polygon(x, y, poly):
    inside = False
    for (x1, y1), (x2, y2) in zip(poly, poly[1:]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            inside = not inside
    return inside


def main_icon_index(px, py):
    """Palette index at pixel (px, py), or None where the mask leaves it clear."""
    x, y = px + 0.5, py + 0.5
    bolt_edge = any(inside_polygon(x + dx, y + dy, BOLT)
                    for dx, dy in ((-1, 0), (1, 0), (0, -1), (0, 1)))
    if inside_polygon(x, y, BOLT):
        return YELLOW
    if bolt_edge:
        return BLACK
    if 12 <= px <= 19 and 2 <= py <= 29:
        if px in (12, 19):
            return NAVY                            # column sides
        return WHITE if (py // 3) % 2 == 0 else AQUA  # stripes
    if (x - 16) ** 2 + (y - 16) ** 2 <= 14.5 ** 2:
        return TEAL
    return None


def distance_to_polygon(x, y, poly):
    best = float("inf")
    for (x1, y1), (x2, y2) in zip(poly, poly[1:]):
        dx, dy = x2 - x1, y2 - y1
        t = min(max(((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy), 0.0), 1.0)
        best = min(best, ((x - x1 - t * dx) ** 2 + (y - y1 - t * dy) ** 2) ** 0.5)
    return best


def main_icon_shade(x, y, unit):
    """The main icon's shapes at a point of its 32-unit square, for drawing it at other sizes.

    unit is the size of one output pixel in those units: below 1, lines keep their width of
    one unit; above it (the 16 px icon) they widen to stay at least a pixel, and the stripes
    with them, so that the small icon stays crisp.
    """
    line = max(1.0, unit)
    if inside_polygon(x, y, BOLT):
        return VGA[YELLOW]
    if distance_to_polygon(x, y, BOLT) <= max(1.0, 0.8 * unit):
        return VGA[BLACK]                          # the bolt's outline
    if 12 <= x < 20 and 2 <= y < 30:
        if x < 12 + line or x >= 20 - line:
            return VGA[NAVY]
        return VGA[WHITE] if int(y // (3 * line)) % 2 == 0 else VGA[AQUA]
    if (x - 16) ** 2 + (y - 16) ** 2 <= 14.5 ** 2:
        return VGA[TEAL]
    return None


def ico_bytes(indexes):
    """One 32x32 4-bit icon with its AND mask; rows stored bottom-up as in every bitmap."""
    size = 32
    xor = bytearray()
    mask = bytearray()
    for py in reversed(range(size)):
        row = [indexes[py][px] for px in range(size)]
        for px in range(0, size, 2):
            a, b = (v if v is not None else 0 for v in row[px:px + 2])
            xor.append(a << 4 | b)
        bits = 0
        for px in range(size):
            bits = bits << 1 | (1 if row[px] is None else 0)
        mask += struct.pack(">I", bits)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in VGA)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = header + palette + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 22)
    return directory + image


def main():
    with open("png_image0.png", "wb") as f:
        f.write(png_bytes(16, 16, render_soft(16, landscape)))
    with open("png_image1.png", "wb") as f:
        f.write(png_bytes(16, 16, render_soft(16, open_door)))
    for name, shade in (("png_image0", landscape), ("png_image1", open_door)):
        with open(f"{name}@2x.png", "wb") as f:
            f.write(png_bytes(32, 32, render_soft(32, lambda x, y, shade=shade: shade(x / 2, y / 2))))
    indexes = [[main_icon_index(px, py) for px in range(32)] for py in range(32)]
    with open("main_icon.ico", "wb") as f:
        f.write(ico_bytes(indexes))
    rgba = [[(0, 0, 0, 0) if i is None else VGA[i] + (255,) for i in row] for row in indexes]
    with open("main_icon.png", "wb") as f:
        f.write(png_bytes(32, 32, rgba))
    for size in (16, 48, 256):
        scale = 32 / size
        rows = render_soft(size, lambda x, y: main_icon_shade(x * scale, y * scale, scale))
        with open(f"main_icon_{size}.png", "wb") as f:
            f.write(png_bytes(size, size, rows))


if __name__ == "__main__":
    main()
