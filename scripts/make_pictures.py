#!/usr/bin/env python3
"""Paints the game's three large pictures into assets/ (1280x720 RGB PNG).

    python3 scripts/make_pictures.py [OUT_DIR [NAME ...]]

MainBG is the start and menu background (the yard on a summer morning),
Loading1 the loading screen before the level menu (tools by the shed at
sunrise), Loading2 the one before a game (the yard at dusk under the street
lamp). With names after the folder, only those pictures are written.

Standard library only (zlib for the PNG), and every picture has its own fixed
random seed, so a run writes the same files again. The PNG files are
committed with this script.
"""

import math
import os
import random
import sys

from pngfile import encode_png

W, H = 1280, 720


# --- Canvas ---------------------------------------------------------------------


class Canvas:
    def __init__(self):
        self.rows = [bytearray(W * 3) for _ in range(H)]

    def px(self, x, y, c, a=1.0):
        if 0 <= x < W and 0 <= y < H:
            r = self.rows[y]
            i = x * 3
            if a >= 1:
                r[i], r[i + 1], r[i + 2] = c
            else:
                r[i] = int(r[i] + (c[0] - r[i]) * a)
                r[i + 1] = int(r[i + 1] + (c[1] - r[i + 1]) * a)
                r[i + 2] = int(r[i + 2] + (c[2] - r[i + 2]) * a)

    def span(self, y, x0, x1, c, a=1.0):
        x0, x1 = max(0, int(x0)), min(W, int(x1))
        if y < 0 or y >= H or x0 >= x1:
            return
        if a >= 1:
            self.rows[y][x0 * 3:x1 * 3] = bytes(c) * (x1 - x0)
        else:
            for x in range(x0, x1):
                self.px(x, y, c, a)

    def gradient(self, y0, y1, top, bottom):
        for y in range(max(0, y0), min(H, y1)):
            t = (y - y0) / max(1, y1 - y0)
            self.span(y, 0, W, mix(top, bottom, t))

    def rect(self, x0, y0, x1, y1, c, a=1.0):
        for y in range(int(y0), int(y1)):
            self.span(y, x0, x1, c, a)

    def disc(self, cx, cy, r, c, a=1.0, soft=1.5):
        for y in range(int(cy - r - 2), int(cy + r + 3)):
            dy = y - cy
            if abs(dy) > r + 2:
                continue
            half = math.sqrt(max(0.0, (r + soft) ** 2 - dy * dy))
            for x in range(int(cx - half), int(cx + half) + 1):
                d = math.hypot(x - cx, dy)
                k = min(1.0, max(0.0, (r + soft - d) / (2 * soft)))
                if k > 0:
                    self.px(x, y, c, a * k)

    def glow(self, cx, cy, r, c, strength):
        for y in range(int(cy - r), int(cy + r)):
            for x in range(int(cx - r), int(cx + r)):
                d = math.hypot(x - cx, y - cy) / r
                if d < 1:
                    self.px(x, y, c, strength * (1 - d) ** 2)

    def ridge(self, f, c, y_bottom=H, a=1.0):
        """Fills below the curve y = f(x) down to y_bottom."""
        for x in range(W):
            top = int(f(x))
            for y in range(max(0, top), min(H, y_bottom)):
                self.px(x, y, c, a)

    def polygon(self, pts, c, a=1.0):
        ys = [p[1] for p in pts]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            xs = []
            for i in range(len(pts)):
                (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % len(pts)]
                if (y0 <= y < y1) or (y1 <= y < y0):
                    xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                self.span(y, xs[i], xs[i + 1], c, a)

    def png(self):
        return encode_png(W, H, self.rows)


def mix(a, b, t):
    t = min(1.0, max(0.0, t))
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def shade(c, k):
    return tuple(max(0, min(255, int(v * k))) for v in c)


# --- Pieces of a yard -----------------------------------------------------------------


def hills(cv, rnd, base, amp, colour, waves=3):
    phases = [rnd.uniform(0, math.tau) for _ in range(waves)]
    freqs = [rnd.uniform(0.6, 1.8) * (i + 1) for i in range(waves)]
    cv.ridge(lambda x: base - sum(amp / (i + 1) * math.sin(x / W * math.tau * freqs[i] + phases[i])
                                  for i in range(waves)), colour)


def lawn(cv, top, near, far, stripes=True):
    for y in range(top, H):
        t = (y - top) / (H - top)
        c = mix(far, near, t)
        cv.span(y, 0, W, c)
    if stripes:
        # Mown stripes fanning out from a point above the horizon.
        vx = W * 0.5
        for y in range(top, H):
            t = (y - top) / (H - top)
            for x in range(0, W, 2):
                band = int(((x - vx) / (0.15 + t) + 4000) / 90) % 2
                if band:
                    cv.px(x, y, shade(mix(far, near, t), 1.08), 0.6)
                    cv.px(x + 1, y, shade(mix(far, near, t), 1.08), 0.6)


def house(cv, x, ground, w, h, wall, roof, door, window_lit=None):
    cv.rect(x, ground - h, x + w, ground, wall)
    cv.rect(x, ground - h, x + w, ground - h + 6, shade(wall, 0.8))
    cv.polygon([(x - 24, ground - h), (x + w / 2, ground - h - h * 0.7), (x + w + 24, ground - h)], roof)
    cv.polygon([(x - 24, ground - h), (x + w + 24, ground - h), (x + w + 24, ground - h + 10),
                (x - 24, ground - h + 10)], shade(roof, 0.7))
    cv.rect(x + w * 0.68, ground - h - h * 0.62, x + w * 0.78, ground - h - h * 0.25, shade(wall, 0.75))
    cv.rect(x + w * 0.42, ground - h * 0.62, x + w * 0.58, ground, door)
    for wx in (x + w * 0.1, x + w * 0.7):
        glass = window_lit or (170, 205, 230)
        cv.rect(wx, ground - h * 0.72, wx + w * 0.2, ground - h * 0.38, shade(wall, 0.6))
        cv.rect(wx + 4, ground - h * 0.72 + 4, wx + w * 0.2 - 4, ground - h * 0.38 - 4, glass)
        cv.rect(wx + w * 0.1 - 2, ground - h * 0.72, wx + w * 0.1 + 2, ground - h * 0.38, shade(wall, 0.6))


def fence(cv, y, colour, spacing=26, height=46):
    cv.rect(0, y - height * 0.7, W, y - height * 0.7 + 6, shade(colour, 0.85))
    cv.rect(0, y - height * 0.3, W, y - height * 0.3 + 6, shade(colour, 0.85))
    for x in range(-10, W + spacing, spacing):
        cv.polygon([(x, y), (x, y - height + 8), (x + 7, y - height), (x + 14, y - height + 8),
                    (x + 14, y)], colour)


def tree(cv, x, ground, size, trunk, leaves, rnd):
    cv.rect(x - size * 0.08, ground - size * 1.1, x + size * 0.08, ground, trunk)
    for _ in range(9):
        cv.disc(x + rnd.uniform(-0.45, 0.45) * size, ground - size * 1.25 + rnd.uniform(-0.35, 0.3) * size,
                size * rnd.uniform(0.3, 0.45), shade(leaves, rnd.uniform(0.85, 1.12)))


def flowers(cv, rnd, y0, y1, count, palette):
    for _ in range(count):
        y = rnd.uniform(y0, y1)
        t = (y - y0) / max(1, y1 - y0)
        x = rnd.uniform(0, W)
        r = 2 + 6 * t
        cv.rect(x - 1, y, x + 1, y + r * 2.5, (40, 110, 45))
        c = rnd.choice(palette)
        for k in range(5):
            a = k / 5 * math.tau
            cv.disc(x + math.cos(a) * r, y + math.sin(a) * r, r * 0.7, c)
        cv.disc(x, y, r * 0.5, (250, 210, 60))


def clouds(cv, rnd, count, colour, y0, y1, a=0.9):
    for _ in range(count):
        cx, cy, s = rnd.uniform(0, W), rnd.uniform(y0, y1), rnd.uniform(30, 70)
        for k in range(6):
            cv.disc(cx + (k - 2.5) * s * 0.5, cy + rnd.uniform(-0.3, 0.2) * s, s * rnd.uniform(0.45, 0.7), colour, a)


def vignette(cv, strength):
    for y in range(H):
        dy = (y - H / 2) / (H / 2)
        row = cv.rows[y]
        for x in range(0, W):
            dx = (x - W / 2) / (W / 2)
            k = 1 - strength * max(0.0, (dx * dx + dy * dy) * 0.5 - 0.15)
            i = x * 3
            row[i] = int(row[i] * k)
            row[i + 1] = int(row[i + 1] * k)
            row[i + 2] = int(row[i + 2] * k)


# --- The pictures -----------------------------------------------------------------------------


def main_bg():
    rnd = random.Random(1201)
    cv = Canvas()
    cv.gradient(0, 470, (96, 160, 226), (214, 232, 244))
    cv.glow(980, 130, 260, (255, 246, 210), 0.55)
    cv.disc(980, 130, 46, (255, 250, 225))
    clouds(cv, rnd, 7, (250, 252, 255), 60, 260)
    hills(cv, rnd, 400, 34, (120, 168, 110))
    hills(cv, rnd, 440, 22, (92, 150, 86))
    tree(cv, 170, 450, 120, (92, 64, 40), (60, 120, 60), rnd)
    tree(cv, 1160, 455, 100, (92, 64, 40), (70, 132, 62), rnd)
    lawn(cv, 445, (70, 150, 60), (110, 175, 85))
    house(cv, 700, 470, 300, 170, (236, 224, 196), (176, 62, 48), (120, 78, 48))
    fence(cv, 500, (246, 246, 240))
    flowers(cv, rnd, 520, 700, 90, [(230, 70, 90), (250, 160, 60), (200, 90, 200), (250, 250, 250)])
    # A rake leaning on the fence.
    cv.polygon([(300, 700), (308, 700), (268, 450), (262, 450)], (150, 100, 55))
    cv.rect(238, 440, 296, 450, (90, 90, 96))
    for k in range(7):
        cv.rect(240 + k * 8, 450, 243 + k * 8, 468, (90, 90, 96))
    vignette(cv, 0.35)
    return cv


def loading1():
    rnd = random.Random(1202)
    cv = Canvas()
    cv.gradient(0, 470, (250, 178, 120), (255, 226, 178))
    cv.glow(300, 380, 340, (255, 220, 150), 0.7)
    cv.disc(300, 390, 70, (255, 236, 190))
    clouds(cv, rnd, 5, (255, 214, 190), 90, 240, 0.7)
    hills(cv, rnd, 410, 28, (150, 142, 92))
    lawn(cv, 420, (84, 138, 60), (134, 160, 88), stripes=False)
    # The shed with its tool rack.
    cv.rect(720, 230, 1120, 470, (150, 96, 60))
    for x in range(720, 1120, 20):
        cv.rect(x, 230, x + 3, 470, (128, 80, 50))
    cv.polygon([(700, 232), (920, 150), (1140, 232)], (90, 60, 44))
    cv.rect(800, 300, 1040, 312, (100, 70, 46))
    tools = [((840, 312), (150, 100, 55), "rake"), ((900, 312), (150, 100, 55), "shovel"),
             ((960, 312), (60, 130, 200), "can"), ((1010, 312), (200, 60, 60), "scissors")]
    for (x, y), colour, kind in tools:
        if kind in ("rake", "shovel"):
            cv.rect(x - 3, y, x + 3, y + 140, colour)
            if kind == "rake":
                cv.rect(x - 26, y + 140, x + 26, y + 148, (90, 90, 96))
                for k in range(7):
                    cv.rect(x - 24 + k * 8, y + 148, x - 21 + k * 8, y + 164, (90, 90, 96))
            else:
                cv.polygon([(x - 18, y + 138), (x + 18, y + 138), (x + 12, y + 180), (x, y + 190),
                            (x - 12, y + 180)], (140, 146, 156))
        elif kind == "can":
            cv.rect(x - 24, y + 90, x + 24, y + 150, colour)
            cv.polygon([(x + 24, y + 100), (x + 60, y + 70), (x + 64, y + 76), (x + 24, y + 115)], colour)
        else:
            cv.polygon([(x - 20, y + 40), (x, y + 120), (x + 4, y + 118), (x - 14, y + 40)], (170, 176, 186))
            cv.polygon([(x + 20, y + 40), (x, y + 120), (x - 4, y + 118), (x + 14, y + 40)], (170, 176, 186))
            cv.disc(x - 14, y + 30, 12, colour)
            cv.disc(x + 14, y + 30, 12, colour)
    for k in range(5):  # garbage bags waiting by the gate
        cv.disc(160 + k * 70, 560 + (k % 2) * 14, 38, (40, 44, 48))
        cv.disc(160 + k * 70, 524 + (k % 2) * 14, 12, (28, 30, 34))
    flowers(cv, rnd, 600, 710, 40, [(250, 120, 80), (250, 200, 80)])
    vignette(cv, 0.4)
    return cv


def loading2():
    rnd = random.Random(1203)
    cv = Canvas()
    cv.gradient(0, 480, (22, 28, 70), (150, 90, 120))
    for _ in range(160):
        cv.px(rnd.randrange(W), rnd.randrange(300), (255, 255, 240), rnd.uniform(0.4, 1))
    cv.glow(1050, 120, 120, (220, 220, 255), 0.35)
    cv.disc(1050, 120, 34, (236, 236, 250))
    cv.disc(1064, 112, 30, shade((150, 110, 140), 0.5), 0.0)
    hills(cv, rnd, 430, 30, (40, 52, 60))
    tree(cv, 240, 460, 140, (30, 26, 24), (28, 48, 40), rnd)
    lawn(cv, 455, (26, 60, 36), (48, 76, 54), stripes=False)
    house(cv, 560, 480, 320, 180, (120, 110, 120), (70, 34, 40), (50, 36, 30), window_lit=(255, 214, 120))
    # The street lamp and its pool of light.
    cv.rect(1000, 250, 1008, 560, (40, 40, 46))
    cv.rect(990, 240, 1030, 254, (40, 40, 46))
    cv.glow(1020, 262, 200, (255, 210, 130), 0.5)
    cv.disc(1020, 262, 14, (255, 236, 180))
    for y in range(470, H):
        t = (y - 470) / (H - 470)
        half = 80 + 240 * t
        cv.span(y, 1020 - half, 1020 + half, (255, 210, 130), 0.12 * (1 - t * 0.5))
    fence(cv, 520, (150, 150, 160))
    # Fireflies.
    for _ in range(40):
        cv.disc(rnd.uniform(0, W), rnd.uniform(380, 700), rnd.uniform(1.5, 3), (250, 255, 160), 0.9)
    vignette(cv, 0.45)
    return cv


PICTURES = {"MainBG": main_bg, "Loading1": loading1, "Loading2": loading2}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    names = sys.argv[2:] or list(PICTURES)
    for name in names:
        if name not in PICTURES:
            sys.exit("unknown picture %r (have %s)" % (name, ", ".join(PICTURES)))
        path = os.path.join(out, name + ".png")
        with open(path, "wb") as f:
            f.write(PICTURES[name]().png())
        print("wrote", path)


if __name__ == "__main__":
    main()
