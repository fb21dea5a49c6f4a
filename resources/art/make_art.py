#!/usr/bin/python3
"""The program's bitmaps and icons, drawn by code.

    python3 resources/art/make_art.py           writes bitmap-ID.bmp, icon-ID.ico and quillon.png here
    python3 resources/art/make_art.py --check   fails when a file here differs from what it would write

Ids are those of the program's resources. Sizes follow the dialog templates at the desktop backend's
dialog units for its 9-point dialog font (7 x 15 pixels per 4 x 8 units), so a picture fills the control
or window it belongs to. Words in pictures are set in DejaVu Sans Bold and Droid Sans Fallback
(Debian's fonts-dejavu-core and fonts-droid-fallback), read by the small TrueType reader below.
Standard library only.
"""
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
LATIN_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
CJK_FONT = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"

# The colours of the program's look.
NAVY = (16, 62, 120)
BLUE = (36, 112, 196)
SKY = (92, 164, 232)
PALE = (242, 242, 242)
WHITE = (255, 255, 255)
RED = (206, 32, 28)
DARK_RED = (150, 18, 16)
ORANGE = (240, 140, 30)
GREY = (150, 150, 150)
TEXT = (51, 51, 51)
TRANSPARENT_KEY = (236, 233, 216)  # the pop-up window's shape: pixels of this colour are not part of it


# ---------------------------------------------------------------------------------------------------
# Canvas: straight RGBA floats, shapes painted with coverage (signed distances or scanline fill).

class Canvas:
    def __init__(self, width, height, colour=(0, 0, 0), alpha=1.0):
        self.width = width
        self.height = height
        self.pixels = [[float(colour[0]), float(colour[1]), float(colour[2]), alpha] for _ in range(width * height)]

    def blend(self, x, y, colour, alpha):
        if alpha <= 0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        alpha = min(alpha, 1.0)
        p = self.pixels[y * self.width + x]
        out = alpha + p[3] * (1 - alpha)
        if out <= 0:
            return
        for i in range(3):
            p[i] = (colour[i] * alpha + p[i] * p[3] * (1 - alpha)) / out
        p[3] = out

    def paint(self, box, coverage, colour):
        """Paints `colour` (a triple or a function of x, y) where coverage(x, y) of the pixel centre is > 0."""
        x0, y0, x1, y1 = (int(math.floor(box[0])), int(math.floor(box[1])), int(math.ceil(box[2])), int(math.ceil(box[3])))
        for y in range(max(y0, 0), min(y1, self.height)):
            for x in range(max(x0, 0), min(x1, self.width)):
                a = coverage(x + 0.5, y + 0.5)
                if a > 0:
                    self.blend(x, y, colour(x, y) if callable(colour) else colour, a)

    def rgb_rows(self):
        for y in range(self.height):
            row = []
            for x in range(self.width):
                p = self.pixels[y * self.width + x]
                row.append(tuple(int(round(max(0.0, min(255.0, v)))) for v in p[:3]) + (int(round(p[3] * 255)),))
            yield row


def edge(distance):
    """Coverage of a pixel whose centre is `distance` outside a shape's edge."""
    return max(0.0, min(1.0, 0.5 - distance))


def rounded_rect(x0, y0, x1, y1, radius):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2

    def distance(x, y):
        qx, qy = abs(x - cx) - hx + radius, abs(y - cy) - hy + radius
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius
    return distance


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def segment(ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy or 1e-9

    def distance(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - width / 2
    return distance


def polyline(points, width):
    parts = [segment(*points[i], *points[i + 1], width) for i in range(len(points) - 1)]
    return lambda x, y: min(p(x, y) for p in parts)


def fill(canvas, shape, colour, box=None):
    canvas.paint(box or (0, 0, canvas.width, canvas.height), lambda x, y: edge(shape(x, y)), colour)


def ring(canvas, shape, width, colour, box=None):
    canvas.paint(box or (0, 0, canvas.width, canvas.height), lambda x, y: edge(abs(shape(x, y)) - width / 2), colour)


def vertical(top, bottom, y0, y1):
    """A colour function: a gradient from `top` at y0 to `bottom` at y1."""
    def colour(x, y):
        t = max(0.0, min(1.0, (y - y0) / max(y1 - y0, 1)))
        return tuple(top[i] + (bottom[i] - top[i]) * t for i in range(3))
    return colour


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


# ---------------------------------------------------------------------------------------------------
# TrueType: enough of the format to draw a few words (cmap 4 and 12, glyf with composites, hmtx).

class Font:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        count = struct.unpack_from(">H", self.data, 4)[0]
        self.tables = {}
        for i in range(count):
            tag, _, offset, length = struct.unpack_from(">4sIII", self.data, 12 + 16 * i)
            self.tables[tag.decode("latin-1")] = (offset, length)
        head = self.tables["head"][0]
        self.units = struct.unpack_from(">H", self.data, head + 18)[0]
        self.long_loca = struct.unpack_from(">h", self.data, head + 50)[0] == 1
        self.metrics = struct.unpack_from(">H", self.data, self.tables["hhea"][0] + 34)[0]
        self.ascent = struct.unpack_from(">h", self.data, self.tables["hhea"][0] + 4)[0]
        self.cmap = self._read_cmap()

    def _read_cmap(self):
        base = self.tables["cmap"][0]
        mapping = {}
        count = struct.unpack_from(">H", self.data, base + 2)[0]
        subtables = [struct.unpack_from(">HHI", self.data, base + 4 + 8 * i) for i in range(count)]
        for platform, encoding, offset in sorted(subtables, key=lambda s: -s[1]):
            at = base + offset
            fmt = struct.unpack_from(">H", self.data, at)[0]
            if platform == 3 and fmt == 12:
                groups = struct.unpack_from(">I", self.data, at + 12)[0]
                for g in range(groups):
                    start, end, glyph = struct.unpack_from(">III", self.data, at + 16 + 12 * g)
                    for code in range(start, end + 1):
                        mapping.setdefault(code, glyph + code - start)
            elif platform == 3 and fmt == 4:
                segs = struct.unpack_from(">H", self.data, at + 6)[0] // 2
                ends = struct.unpack_from(">%dH" % segs, self.data, at + 14)
                starts = struct.unpack_from(">%dH" % segs, self.data, at + 16 + 2 * segs)
                deltas = struct.unpack_from(">%dh" % segs, self.data, at + 16 + 4 * segs)
                ranges_at = at + 16 + 6 * segs
                ranges = struct.unpack_from(">%dH" % segs, self.data, ranges_at)
                for s in range(segs):
                    for code in range(starts[s], ends[s] + 1):
                        if code == 0xFFFF:
                            continue
                        if ranges[s] == 0:
                            glyph = (code + deltas[s]) & 0xFFFF
                        else:
                            where = ranges_at + 2 * s + ranges[s] + 2 * (code - starts[s])
                            glyph = struct.unpack_from(">H", self.data, where)[0]
                            glyph = (glyph + deltas[s]) & 0xFFFF if glyph else 0
                        mapping.setdefault(code, glyph)
        return mapping

    def glyph(self, char):
        return self.cmap.get(ord(char), 0)

    def advance(self, glyph):
        hmtx = self.tables["hmtx"][0]
        index = min(glyph, self.metrics - 1)
        return struct.unpack_from(">H", self.data, hmtx + 4 * index)[0]

    def _glyph_data(self, glyph):
        loca = self.tables["loca"][0]
        if self.long_loca:
            start, end = struct.unpack_from(">II", self.data, loca + 4 * glyph)
        else:
            start, end = (2 * v for v in struct.unpack_from(">HH", self.data, loca + 2 * glyph))
        return self.tables["glyf"][0] + start, end - start

    def contours(self, glyph):
        """The glyph's outline: contours of (x, y, on_curve) in font units."""
        at, length = self._glyph_data(glyph)
        if length == 0:
            return []
        count = struct.unpack_from(">h", self.data, at)[0]
        if count < 0:
            return self._composite(at + 10)
        ends = struct.unpack_from(">%dH" % count, self.data, at + 10)
        points = ends[-1] + 1 if count else 0
        p = at + 10 + 2 * count
        p += 2 + struct.unpack_from(">H", self.data, p)[0]
        flags = []
        while len(flags) < points:
            flag = self.data[p]
            p += 1
            repeat = 1
            if flag & 8:
                repeat += self.data[p]
                p += 1
            flags.extend([flag] * repeat)
        coordinates = []
        for short, same in ((2, 16), (4, 32)):
            value, values = 0, []
            for flag in flags:
                if flag & short:
                    delta = self.data[p]
                    p += 1
                    value += delta if flag & same else -delta
                elif not flag & same:
                    value += struct.unpack_from(">h", self.data, p)[0]
                    p += 2
                values.append(value)
            coordinates.append(values)
        result, first = [], 0
        for end in ends:
            result.append([(coordinates[0][i], coordinates[1][i], bool(flags[i] & 1)) for i in range(first, end + 1)])
            first = end + 1
        return result

    def _composite(self, p):
        result = []
        while True:
            flags, glyph = struct.unpack_from(">HH", self.data, p)
            p += 4
            if flags & 1:
                dx, dy = struct.unpack_from(">hh", self.data, p)
                p += 4
            else:
                dx, dy = struct.unpack_from(">bb", self.data, p)
                p += 2
            scale = (1.0, 0.0, 0.0, 1.0)
            if flags & 8:
                s = struct.unpack_from(">h", self.data, p)[0] / 16384
                scale = (s, 0.0, 0.0, s)
                p += 2
            elif flags & 0x40:
                sx, sy = struct.unpack_from(">hh", self.data, p)
                scale = (sx / 16384, 0.0, 0.0, sy / 16384)
                p += 4
            elif flags & 0x80:
                scale = tuple(v / 16384 for v in struct.unpack_from(">hhhh", self.data, p))
                p += 8
            for contour in self.contours(glyph):
                result.append([(x * scale[0] + y * scale[2] + dx, x * scale[1] + y * scale[3] + dy, on)
                               for x, y, on in contour])
            if not flags & 0x20:
                return result


FONTS = {}


def font(path):
    if path not in FONTS:
        if not os.path.exists(path):
            sys.exit("make_art: %s is missing (install fonts-dejavu-core and fonts-droid-fallback)" % path)
        FONTS[path] = Font(path)
    return FONTS[path]


def flatten(contour, steps=6):
    """A contour of quadratic splines as a closed polygon."""
    points = []
    n = len(contour)
    start = next((i for i, p in enumerate(contour) if p[2]), None)
    if start is None:  # all off-curve: start between the first two
        a, b = contour[0], contour[1]
        contour = [((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, True)] + contour[1:] + contour[:1]
        n, start = len(contour), 0
    ordered = contour[start:] + contour[:start]
    current = ordered[0][:2]
    points.append(current)
    i = 1
    while i <= n:
        p = ordered[i % n]
        if p[2]:
            current = p[:2]
            points.append(current)
            i += 1
            continue
        nxt = ordered[(i + 1) % n]
        end = nxt[:2] if nxt[2] else ((p[0] + nxt[0]) / 2, (p[1] + nxt[1]) / 2)
        for s in range(1, steps + 1):
            t = s / steps
            points.append(((1 - t) ** 2 * current[0] + 2 * (1 - t) * t * p[0] + t * t * end[0],
                           (1 - t) ** 2 * current[1] + 2 * (1 - t) * t * p[1] + t * t * end[1]))
        current = end
        i += 2 if nxt[2] else 1
    return points


def fill_polygons(canvas, polygons, colour, subsamples=5):
    """Non-zero fill of polygons (pixel coordinates) with coverage from sub-scanlines."""
    if not polygons:
        return
    ys = [y for poly in polygons for _, y in poly]
    xs = [x for poly in polygons for x, _ in poly]
    top, bottom = max(int(min(ys)), 0), min(int(math.ceil(max(ys))), canvas.height)
    left, right = max(int(min(xs)), 0), min(int(math.ceil(max(xs))) + 1, canvas.width)
    edges = []
    for poly in polygons:
        for i in range(len(poly)):
            (x0, y0), (x1, y1) = poly[i], poly[(i + 1) % len(poly)]
            if y0 != y1:
                edges.append((x0, y0, x1, y1, 1 if y1 > y0 else -1))
    for y in range(top, bottom):
        cover = [0.0] * (right - left)
        for s in range(subsamples):
            sy = y + (s + 0.5) / subsamples
            crossings = []
            for x0, y0, x1, y1, direction in edges:
                if min(y0, y1) <= sy < max(y0, y1):
                    crossings.append((x0 + (sy - y0) * (x1 - x0) / (y1 - y0), direction))
            crossings.sort()
            winding = 0
            for i, (x, direction) in enumerate(crossings):
                winding += direction
                if winding != 0 and i + 1 < len(crossings):
                    a, b = x - left, crossings[i + 1][0] - left
                    for px in range(max(int(a), 0), min(int(math.ceil(b)), right - left)):
                        cover[px] += (min(b, px + 1) - max(a, px)) / subsamples
        for px, c in enumerate(cover):
            if c > 0:
                canvas.blend(left + px, y, colour(left + px, y) if callable(colour) else colour, c)


def text_width(words, size):
    width = 0.0
    for ch in words:
        f = font(CJK_FONT if ord(ch) > 0x2E80 else LATIN_FONT)
        width += f.advance(f.glyph(ch)) * size / f.units
    return width


def draw_text(canvas, words, size, x, baseline, colour):
    """Sets `words` at `size` pixels per em, starting at x on the baseline."""
    for ch in words:
        f = font(CJK_FONT if ord(ch) > 0x2E80 else LATIN_FONT)
        glyph = f.glyph(ch)
        scale = size / f.units
        polygons = [[(x + px * scale, baseline - py * scale) for px, py in flatten(contour)]
                    for contour in f.contours(glyph)]
        fill_polygons(canvas, polygons, colour)
        x += f.advance(glyph) * scale


def centred_text(canvas, words, size, cx, baseline, colour, shadow=None):
    x = cx - text_width(words, size) / 2
    if shadow:
        draw_text(canvas, words, size, x + 1, baseline + 1, shadow)
    draw_text(canvas, words, size, x, baseline, colour)


# ---------------------------------------------------------------------------------------------------
# Pictures.

def chart_mark(canvas, x, y, scale, colour, width):
    """The product's mark: a rising line through the market, with its last point ringed."""
    points = [(x, y + 16 * scale), (x + 8 * scale, y + 10 * scale), (x + 14 * scale, y + 13 * scale),
              (x + 24 * scale, y + 2 * scale)]
    fill(canvas, polyline(points, width), colour, (x - width, y - width, x + 26 * scale + width, y + 18 * scale + width))
    ring(canvas, circle(points[-1][0], points[-1][1], 3 * scale), width * 0.8, colour,
         (x + 18 * scale, y - 4 * scale, x + 30 * scale, y + 8 * scale))


def glossy_button(width, height, top, bottom, words, enabled=True):
    # Nearly square corners: the picture stands on whatever background the window has.
    c = Canvas(width, height, bottom)
    body = rounded_rect(0, 0, width, height, 2)
    fill(c, body, vertical(top, bottom, 0, height))
    # The gloss: a lighter upper half.
    fill(c, rounded_rect(2, 2, width - 2, height / 2, 2), vertical(mix(top, WHITE, 0.45), top, 2, height / 2))
    ring(c, body, 1.2, mix(bottom, (0, 0, 0), 0.25))
    size = height * 0.5
    centred_text(c, words, size, width / 2, height / 2 + size * 0.36, WHITE if enabled else (235, 235, 235),
                 shadow=mix(bottom, (0, 0, 0), 0.4) if enabled else None)
    return c


def login_background():
    """Bitmap 355: the login window, 421 x 217 dialog units: a blue banner with the product's name,
    a pale form below, and the close box in the corner where control 1058 lies."""
    width, height = 736, 406
    c = Canvas(width, height, PALE)
    banner = 128
    fill(c, lambda x, y: y - banner, vertical(BLUE, NAVY, 0, banner), (0, 0, width, banner + 1))
    # Soft waves over the banner, a market's movement.
    for i, (amp, shade) in enumerate(((14, 0.10), (9, 0.16), (6, 0.22))):
        def wave(x, y, amp=amp, i=i):
            return y - (banner - 40 + i * 12 + amp * math.sin(x / (70 + 25 * i) + i))
        c.paint((0, banner - 70, width, banner), lambda x, y, wave=wave: edge(-wave(x, y)) * 0.35,
                mix(SKY, WHITE, shade))
    chart_mark(c, 40, 40, 2.0, WHITE, 5)
    draw_text(c, "Quillon", 44, 112, 82, WHITE)
    draw_text(c, "个股智能跟踪系统", 22, 292, 80, mix(WHITE, SKY, 0.25))
    # The line under the banner and the form's frame.
    fill(c, lambda x, y: abs(y - banner - 1) - 1, mix(SKY, WHITE, 0.3), (0, banner - 1, width, banner + 3))
    ring(c, rounded_rect(190, 140, 640, 392, 10), 1.0, (214, 220, 228))
    # The close box over control 1058 (dialog units 405, 3, 13 x 12).
    box = (708, 5, 731, 28)
    fill(c, rounded_rect(*box, 4), mix(BLUE, WHITE, 0.15), box)
    cross = ((box[0] + 7, box[1] + 7), (box[2] - 7, box[3] - 7)), ((box[2] - 7, box[1] + 7), (box[0] + 7, box[3] - 7))
    for (a, b) in cross:
        fill(c, segment(*a, *b, 2.2), WHITE, box)
    ring(c, lambda x, y: max(abs(x - width / 2) - width / 2, abs(y - height / 2) - height / 2) + 0.5, 1.0, NAVY)
    return c


def popup_frame():
    """Bitmap 32773: the alert window, 262 x 197: a red frame with a red title bar (an eye at its
    left, a close box at its right) round a white body; outside the rounded corners the colour that
    the window's shape leaves out."""
    width, height = 262, 197
    c = Canvas(width, height, TRANSPARENT_KEY)
    outline = rounded_rect(0, 0, width, height, 7)
    c.paint((0, 0, width, height), lambda x, y: 1.0 if outline(x, y) <= 0 else 0.0, RED)
    c.paint((0, 0, width, 26), lambda x, y: 1.0 if outline(x, y) <= 0 else 0.0, vertical(mix(RED, WHITE, 0.2), DARK_RED, 0, 26))
    fill(c, rounded_rect(4, 26, width - 4, height - 4, 3), WHITE)
    # The eye.
    eye = lambda x, y: max(math.hypot(x - 13, (y - 13) * 1.7) - 8, -1)
    ring(c, eye, 1.6, WHITE, (2, 5, 24, 21))
    fill(c, circle(13, 13, 2.8), WHITE, (8, 8, 18, 18))
    # The close box, under control 1015 (dialog units 148, 2, 21 x 8).
    fill(c, rounded_rect(229, 5, 254, 20, 3), mix(RED, WHITE, 0.15), (228, 4, 255, 21))
    for a, b in (((236, 8.5), (247, 16.5)), ((247, 8.5), (236, 16.5))):
        fill(c, segment(*a, *b, 2), WHITE, (228, 4, 255, 21))
    return c


def word_button(words, top, bottom, width=60, height=22):
    return glossy_button(width, height, top, bottom, words)


def update_prompt():
    """Bitmap 329: the update prompt, 528 x 241, its text line at the bottom right."""
    width, height = 528, 241
    c = Canvas(width, height, WHITE)
    fill(c, lambda x, y: y - 60, vertical(BLUE, NAVY, 0, 60), (0, 0, width, 61))
    chart_mark(c, 20, 18, 1.0, WHITE, 3)
    draw_text(c, "Quillon", 24, 56, 40, WHITE)
    draw_text(c, "发现新版本", 20, 160, 39, WHITE)
    draw_text(c, "新的版本已经准备好，现在升级吗？", 16, 110, 122, TEXT)
    # The close corner (dialog units 317, 1, 32 x 11).
    for a, b in (((500, 9), (512, 21)), ((512, 9), (500, 21))):
        fill(c, segment(*a, *b, 2.2), WHITE, (494, 3, 518, 27))
    fill(c, lambda x, y: abs(y - 238.5) - 2.5, (220, 226, 234), (0, 234, width, height))
    ring(c, lambda x, y: max(abs(x - width / 2) - width / 2, abs(y - height / 2) - height / 2) + 0.5, 1.0, NAVY)
    return c


def app_icon(size, body, accent=None):
    """The program's icon at one size: the mark on a rounded square."""
    c = Canvas(size, size, (0, 0, 0), 0.0)
    k = size / 48
    square = rounded_rect(2 * k, 2 * k, size - 2 * k, size - 2 * k, 9 * k)
    fill(c, square, vertical(mix(body, WHITE, 0.25), mix(body, (0, 0, 0), 0.25), 0, size))
    ring(c, square, max(1.0, 1.2 * k), mix(body, (0, 0, 0), 0.45))
    chart_mark(c, 9 * k, 14 * k, 1.15 * k, WHITE, max(1.6, 3.6 * k))
    if accent:
        # A news dot in the corner, for the blinking icon.
        fill(c, circle(size - 10 * k, 10 * k, 8 * k), accent)
        ring(c, circle(size - 10 * k, 10 * k, 8 * k), max(1.0, 1.4 * k), WHITE)
    return c


# ---------------------------------------------------------------------------------------------------
# Files.

def bmp_bytes(canvas):
    """A 24-bit bottom-up BMP."""
    stride = (canvas.width * 3 + 3) & ~3
    rows = list(canvas.rgb_rows())
    data = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b, _ in row:
            line += bytes((b, g, r))
        data += line + bytes(stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + bytes(data)


def ico_bytes(canvases):
    """An ICO with one 32-bit entry per canvas (with its AND mask, as every reader expects)."""
    images = []
    for c in canvases:
        rows = list(c.rgb_rows())
        pixels = bytearray()
        for row in reversed(rows):
            for r, g, b, a in row:
                pixels += bytes((b, g, r, a))
        mask_stride = ((c.width + 31) // 32) * 4
        mask = bytearray()
        for row in reversed(rows):
            bits = bytearray(mask_stride)
            for x, (_, _, _, a) in enumerate(row):
                if a == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bits
        info = struct.pack("<IiiHHIIiiII", 40, c.width, c.height * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
        images.append((c, info + bytes(pixels) + bytes(mask)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for c, data in images:
        out += struct.pack("<BBBBHHII", c.width % 256, c.height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def png_bytes(canvas):
    raw = bytearray()
    for row in canvas.rgb_rows():
        raw.append(0)
        for pixel in row:
            raw += bytes(pixel)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


def artwork():
    """Every file: name -> bytes."""
    login_top, login_bottom = mix(SKY, BLUE, 0.3), NAVY
    files = {
        "bitmap-355.bmp": bmp_bytes(login_background()),
        # The login picture buttons (controls 1003 and 1060: 130 x 22 dialog units).
        "bitmap-356.bmp": bmp_bytes(glossy_button(227, 41, login_top, login_bottom, "登  录")),
        "bitmap-357.bmp": bmp_bytes(glossy_button(227, 41, mix(ORANGE, WHITE, 0.2), mix(ORANGE, (0, 0, 0), 0.25), "游客登录")),
        "bitmap-358.bmp": bmp_bytes(glossy_button(227, 41, (200, 200, 200), GREY, "登  录", enabled=False)),
        # The alert window and its picture buttons (43 x 15 dialog units of its 8-point font).
        "bitmap-32773.bmp": bmp_bytes(popup_frame()),
        "bitmap-349.bmp": bmp_bytes(word_button("查看", mix(RED, WHITE, 0.15), DARK_RED)),
        "bitmap-348.bmp": bmp_bytes(word_button("忽略", (170, 170, 170), (110, 110, 110))),
        "bitmap-352.bmp": bmp_bytes(word_button("关闭", (170, 170, 170), (110, 110, 110))),
        # The update prompt and its button.
        "bitmap-329.bmp": bmp_bytes(update_prompt()),
        "bitmap-330.bmp": bmp_bytes(glossy_button(114, 25, mix(ORANGE, WHITE, 0.2), mix(ORANGE, (0, 0, 0), 0.2), "立即升级")),
        # The program's icon, and the notification area's normal and blinking icons.
        "icon-128.ico": ico_bytes([app_icon(s, BLUE) for s in (16, 32, 48)]),
        "icon-341.ico": ico_bytes([app_icon(s, BLUE) for s in (16, 22, 24, 32, 48)]),
        "icon-359.ico": ico_bytes([app_icon(s, BLUE, accent=ORANGE) for s in (16, 22, 24, 32, 48)]),
        # For the desktop's menus and the autostart entry.
        "quillon.png": png_bytes(app_icon(128, BLUE)),
    }
    return files


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for name, data in sorted(artwork().items()):
        path = os.path.join(HERE, name)
        if check:
            with open(path, "rb") if os.path.exists(path) else open(os.devnull, "rb") as f:
                if f.read() != data:
                    stale.append(name)
            continue
        temporary = path + ".tmp"
        with open(temporary, "wb") as f:
            f.write(data)
        os.replace(temporary, path)
    if stale:
        sys.exit("make_art: out of date: %s (run resources/art/make_art.py)" % ", ".join(stale))


if __name__ == "__main__":
    main()
