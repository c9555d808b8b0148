#!/usr/bin/env python3
"""Paints the shop's item pictures into assets/images/ (144x144 RGBA PNG).

    python3 scripts/make_icons.py [OUT_DIR]

One picture per shop card: the two trampolines, the swing, the water barrel,
the shovel, the watering can and the five flowers, each on the colour its
card had before it had a picture. Shapes are drawn four times larger and
averaged down, so their edges are smooth. Standard library only (zlib for
the PNG) and no randomness: a run writes the same files again. The PNG files
are committed with this script.
"""

import math
import os
import sys

from pngfile import encode_png

SIZE = 144
SS = 4  # supersampling
N = SIZE * SS


def rgb(r, g, b):
    return (int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5))


def shade(c, k):
    return tuple(max(0, min(255, int(v * k))) for v in c)


class Canvas:
    """A supersampled RGB canvas; coordinates are in 0..144 picture units."""

    def __init__(self, background):
        self.px = [bytearray(bytes(background) * N) for _ in range(N)]

    def _span(self, y, x0, x1, c):
        x0, x1 = max(0, int(x0)), min(N, int(x1))
        if 0 <= y < N and x0 < x1:
            self.px[y][x0 * 3:x1 * 3] = bytes(c) * (x1 - x0)

    def ellipse(self, cx, cy, rx, ry, c):
        cx, cy, rx, ry = cx * SS, cy * SS, rx * SS, ry * SS
        for y in range(int(cy - ry), int(cy + ry) + 1):
            t = (y + 0.5 - cy) / ry
            if abs(t) <= 1:
                h = rx * math.sqrt(1 - t * t)
                self._span(y, cx - h, cx + h, c)

    def disc(self, cx, cy, r, c):
        self.ellipse(cx, cy, r, r, c)

    def polygon(self, pts, c):
        pts = [(x * SS, y * SS) for x, y in pts]
        ys = [p[1] for p in pts]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            yc = y + 0.5
            xs = []
            for i in range(len(pts)):
                (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % len(pts)]
                if (y0 <= yc < y1) or (y1 <= yc < y0):
                    xs.append(x0 + (yc - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                self._span(y, xs[i], xs[i + 1], c)

    def rect(self, x0, y0, x1, y1, c, r=0):
        if r <= 0:
            self.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], c)
            return
        self.rect(x0 + r, y0, x1 - r, y1, c)
        self.rect(x0, y0 + r, x1, y1 - r, c)
        for cx, cy in ((x0 + r, y0 + r), (x1 - r, y0 + r), (x0 + r, y1 - r), (x1 - r, y1 - r)):
            self.disc(cx, cy, r, c)

    def line(self, x0, y0, x1, y1, width, c):
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy) or 1
        nx, ny = -dy / length * width / 2, dx / length * width / 2
        self.polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], c)
        self.disc(x0, y0, width / 2, c)
        self.disc(x1, y1, width / 2, c)

    def png(self):
        rows = []
        for y in range(SIZE):
            row = bytearray()
            src = self.px[y * SS:(y + 1) * SS]
            for x in range(SIZE):
                acc = [0, 0, 0]
                for r in src:
                    seg = r[x * SS * 3:(x + 1) * SS * 3]
                    for i in range(0, len(seg), 3):
                        acc[0] += seg[i]
                        acc[1] += seg[i + 1]
                        acc[2] += seg[i + 2]
                n = SS * SS
                row += bytes((acc[0] // n, acc[1] // n, acc[2] // n, 255))
            rows.append(bytes(row))

        return encode_png(SIZE, SIZE, rows, alpha=True)


SHADOW = (0, 0, 0)


def ground_shadow(cv, bg, cx, cy, rx, ry):
    cv.ellipse(cx, cy, rx, ry, shade(bg, 0.78))


# --- The pictures -----------------------------------------------------------


def trampoline(bg, frame, big):
    cv = Canvas(bg)
    rx = 58 if big else 50
    ground_shadow(cv, bg, 72, 116, rx + 4, 10)
    legs = (-0.8, -0.35, 0.35, 0.8)
    for k in legs:  # legs curve out from under the frame
        x = 72 + k * rx
        cv.line(x, 74, x + k * 8, 112, 5, shade(frame, 0.55))
    cv.ellipse(72, 70, rx + 6, 22, shade(frame, 0.7))  # frame's side
    cv.ellipse(72, 66, rx + 6, 21, frame)              # padded frame
    cv.ellipse(72, 66, rx - 6, 14, (34, 36, 42))        # mat
    cv.ellipse(68, 63, rx - 24, 6, (58, 62, 72))        # mat's sheen
    if big:  # a safety net on poles
        net = (235, 235, 240)
        for k in (-1, -0.45, 0.45, 1):
            x = 72 + k * (rx + 2)
            cv.line(x, 66, x, 18, 4, shade(frame, 0.6))
        cv.line(72 - rx - 2, 20, 72 + rx + 2, 20, 3, net)
        for i in range(1, 5):
            y = 20 + i * 9
            cv.line(72 - rx - 2, y, 72 + rx + 2, y, 1.2, shade(bg, 1.25))
    return cv


def swing(bg):
    cv = Canvas(bg)
    post, bar = (245, 240, 230), (70, 90, 160)
    ground_shadow(cv, bg, 72, 122, 56, 8)
    for x0, x1 in ((22, 36), (50, 36), (94, 108), (122, 108)):  # A-frames
        cv.line(x0, 122, x1, 24, 7, shade(post, 0.9))
    cv.line(30, 24, 114, 24, 9, bar)
    for x in (56, 88):  # ropes
        cv.line(x, 26, x, 92, 2.5, (90, 70, 50))
    cv.rect(48, 90, 96, 100, (220, 50, 40), 3)  # seat
    return cv


def barrel(bg):
    cv = Canvas(bg)
    wood, hoop = (160, 104, 56), (70, 60, 56)
    ground_shadow(cv, bg, 72, 124, 40, 8)
    cv.rect(34, 34, 110, 122, wood, 16)
    for x in (50, 72, 94):  # staves
        cv.line(x, 38, x, 118, 1.5, shade(wood, 0.8))
    for y in (52, 104):
        cv.rect(32, y - 4, 112, y + 4, hoop, 3)
    cv.ellipse(72, 34, 38, 11, shade(wood, 0.75))
    cv.ellipse(72, 35, 32, 8, (60, 140, 230))  # water
    cv.ellipse(64, 33, 12, 2.5, (150, 200, 250))
    return cv


def shovel(bg):
    cv = Canvas(bg)
    handle, metal = (190, 140, 80), (120, 126, 136)
    cv.line(40, 24, 64, 24, 7, shade(handle, 0.8))  # T-grip
    cv.line(52, 24, 78, 86, 8, handle)
    cv.polygon([(66, 84), (92, 74), (110, 112), (96, 128), (80, 118)], metal)  # blade
    cv.polygon([(70, 86), (90, 78), (104, 108), (96, 120)], shade(metal, 1.25))
    return cv


def watering_can(bg):
    cv = Canvas(bg)
    tin, dark = (196, 202, 210), (140, 146, 156)
    ground_shadow(cv, bg, 66, 122, 44, 7)
    cv.line(86, 88, 124, 46, 8, dark)  # spout
    cv.rect(118, 38, 132, 50, dark, 4)  # rose
    cv.rect(30, 58, 96, 120, tin, 10)   # body
    cv.rect(30, 58, 96, 70, shade(tin, 0.88), 6)
    cv.ellipse(63, 58, 33, 8, dark)
    for a in range(0, 181, 6):  # handle arc
        t = math.radians(a)
        cv.disc(63 + 30 * math.cos(t), 56 - 30 * math.sin(t), 3.5, dark)
    for x, y in ((128, 62), (134, 72), (124, 74)):  # drops
        cv.ellipse(x, y, 2.5, 3.5, (80, 160, 240))
    return cv


def stem(cv, top_y, leaves=True):
    green = (60, 150, 55)
    cv.line(72, top_y, 72, 128, 5, green)
    if leaves:
        cv.polygon([(72, 112), (48, 96), (54, 112)], green)
        cv.polygon([(72, 104), (98, 88), (92, 104)], shade(green, 1.15))


def tulip(bg):
    cv = Canvas(bg)
    red = rgb(0.92, 0.16, 0.24)
    stem(cv, 64)
    cv.ellipse(72, 52, 24, 26, red)
    cv.polygon([(48, 46), (58, 22), (66, 44)], red)
    cv.polygon([(62, 40), (72, 16), (82, 40)], shade(red, 1.15))
    cv.polygon([(78, 44), (86, 22), (96, 46)], red)
    cv.ellipse(64, 56, 6, 14, shade(red, 1.2))
    return cv


def petals(cv, cx, cy, count, length, width, c, start=0):
    for i in range(count):
        a = math.radians(start + i * 360 / count)
        px, py = cx + math.cos(a) * length, cy + math.sin(a) * length
        cv.line(cx + math.cos(a) * 6, cy + math.sin(a) * 6, px, py, width, c)


def daisy(bg):
    cv = Canvas(bg)
    stem(cv, 60)
    petals(cv, 72, 52, 14, 30, 11, (255, 255, 255))
    petals(cv, 72, 52, 14, 26, 5, (230, 232, 236), 12)
    cv.disc(72, 52, 12, rgb(0.98, 0.78, 0.1))
    return cv


def rose(bg):
    cv = Canvas(bg)
    red = rgb(0.78, 0.06, 0.18)
    stem(cv, 62)
    cv.disc(72, 52, 28, shade(red, 0.8))
    cv.disc(72, 50, 22, red)
    cv.disc(74, 48, 15, shade(red, 0.75))
    cv.disc(71, 47, 10, red)
    cv.disc(73, 46, 5, shade(red, 0.7))
    return cv


def sunflower(bg):
    cv = Canvas(bg)
    stem(cv, 60)
    petals(cv, 72, 52, 16, 32, 10, rgb(0.99, 0.8, 0.05))
    petals(cv, 72, 52, 16, 27, 6, shade(rgb(0.99, 0.8, 0.05), 0.9), 11)
    cv.disc(72, 52, 17, rgb(0.35, 0.2, 0.08))
    cv.disc(68, 48, 6, shade(rgb(0.35, 0.2, 0.08), 1.35))
    return cv


def bluebell(bg):
    cv = Canvas(bg)
    green, blue = (60, 150, 55), rgb(0.36, 0.42, 0.95)
    cv.line(60, 128, 60, 40, 5, green)
    for a in range(0, 91, 5):  # the arching top of the stem
        t = math.radians(a)
        cv.disc(60 + 28 * (1 - math.cos(t)), 40 - 18 * math.sin(t), 2.5, green)
    cv.polygon([(60, 114), (40, 98), (46, 116)], green)
    for x, y in ((64, 62), (82, 46), (96, 58)):  # bells hang from the arch
        cv.line(x, y - 14, x, y - 6, 2, green)
        cv.polygon([(x - 9, y + 8), (x - 6, y - 6), (x + 6, y - 6), (x + 9, y + 8)], blue)
        cv.ellipse(x, y + 8, 10, 3.5, shade(blue, 0.8))
    return cv


FLOWER_BG = (226, 240, 214)

PICTURES = {
    "ShopTrampolineSmall": lambda: trampoline(rgb(0.2, 0.6, 0.95), (40, 70, 160), False),
    "ShopTrampolineBig": lambda: trampoline(rgb(0.86, 0.2, 0.16), (60, 60, 70), True),
    "ShopSwing": lambda: swing(rgb(0.96, 0.76, 0.14)),
    "ShopBarrel": lambda: barrel(rgb(0.95, 0.86, 0.68)),
    "ShopShovel": lambda: shovel(rgb(0.8, 0.88, 0.94)),
    "ShopWateringCan": lambda: watering_can(rgb(0.18, 0.56, 0.32)),
    "ShopTulip": lambda: tulip(FLOWER_BG),
    "ShopDaisy": lambda: daisy(rgb(0.7, 0.86, 0.98)),
    "ShopRose": lambda: rose(FLOWER_BG),
    "ShopSunflower": lambda: sunflower(rgb(0.7, 0.86, 0.98)),
    "ShopBluebell": lambda: bluebell(FLOWER_BG),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "images")
    os.makedirs(out, exist_ok=True)
    for name, paint in PICTURES.items():
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(paint().png())
        print(name)


if __name__ == "__main__":
    main()
