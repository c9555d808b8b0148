#!/usr/bin/env python3
"""Synthesises the game's sounds into assets/sounds/ (16-bit mono WAV).

    python3 scripts/make_sounds.py [OUT_DIR [NAME.wav ...]]

With names after the folder, only those sounds are written.

Standard library only, and every sound has its own fixed random seed, so a run
writes the same files again. The WAV files are committed with this script.

Looping sounds (truck_wait, mower, water_pour, music, radio) are built on a
circle: notes and noise bursts that run past the end continue at the start,
and filters are warmed up on the loop's own tail, so the join is as smooth as
any other point. Their lengths are whole multiples of 147 samples at 22050 Hz
(and at 11025 Hz for the radio), so the game's resampling to 48000 Hz maps
them onto a whole number of output frames as well.
"""

import array
import math
import os
import random
import sys
import wave

SR = 22050
TAU = 2 * math.pi


# --- Building blocks ----------------------------------------------------------


def zeros(n):
    return [0.0] * n


def seconds(s, rate=SR):
    return int(round(s * rate))


def add_into(dst, src, at, gain=1.0, wrap=False):
    """Adds src into dst from sample `at`; with wrap, what runs past the end
    continues at the start (for loops)."""
    n = len(dst)
    if wrap:
        at %= n
        for i, v in enumerate(src):
            dst[(at + i) % n] += v * gain
    else:
        for i, v in enumerate(src):
            j = at + i
            if 0 <= j < n:
                dst[j] += v * gain


def mix(*parts):
    n = max(len(p) for p, _ in parts)
    out = zeros(n)
    for p, g in parts:
        for i, v in enumerate(p):
            out[i] += v * g
    return out


def noise(n, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def biquad(x, kind, fc, q=0.7071, rate=SR):
    """RBJ cookbook low-, high- and band-pass (peak gain 1)."""
    w = TAU * fc / rate
    cw, sw = math.cos(w), math.sin(w)
    alpha = sw / (2 * q)
    if kind == "lp":
        b0, b1, b2 = (1 - cw) / 2, 1 - cw, (1 - cw) / 2
    elif kind == "hp":
        b0, b1, b2 = (1 + cw) / 2, -(1 + cw), (1 + cw) / 2
    else:  # band-pass, 0 dB at the centre
        b0, b1, b2 = alpha, 0.0, -alpha
    a0, a1, a2 = 1 + alpha, -2 * cw, 1 - alpha
    b0, b1, b2, a1, a2 = b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0
    y = [0.0] * len(x)
    x1 = x2 = y1 = y2 = 0.0
    for i, v in enumerate(x):
        o = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, v, y1, o
        y[i] = o
    return y


def onepole(x, fc_at, rate=SR):
    """One-pole low-pass whose cutoff may change: fc_at(i) -> Hz."""
    y = [0.0] * len(x)
    s = 0.0
    for i, v in enumerate(x):
        a = 1 - math.exp(-TAU * fc_at(i) / rate)
        s += a * (v - s)
        y[i] = s
    return y


def svf_band(x, fc_at, q=1.0, rate=SR):
    """State-variable band-pass with a moving centre: fc_at(i) -> Hz."""
    y = [0.0] * len(x)
    low = band = 0.0
    damp = 1.0 / q
    for i, v in enumerate(x):
        f = 2 * math.sin(math.pi * min(fc_at(i), rate / 6) / rate)
        low += f * band
        high = v - low - damp * band
        band += f * high
        y[i] = band
    return y


def circular(fn, x, warm):
    """Runs a causal filter over a loop: first over its last `warm` samples,
    so the state at the start is the state the end leaves behind."""
    warm = min(warm, len(x))
    return fn(x[-warm:] + x)[warm:]


def envelope(n, points, rate=SR):
    """Piecewise-linear envelope through (seconds, level) points."""
    out = [0.0] * n
    pts = sorted(points)
    k = 0
    for i in range(n):
        t = i / rate
        while k + 1 < len(pts) - 1 and t > pts[k + 1][0]:
            k += 1
        (t0, a), (t1, b) = pts[k], pts[min(k + 1, len(pts) - 1)]
        if t <= t0:
            out[i] = a
        elif t >= t1:
            out[i] = b
        else:
            out[i] = a + (b - a) * (t - t0) / (t1 - t0)
    return out


def times(x, env):
    return [a * b for a, b in zip(x, env)]


def decay(n, tau, attack=0.002, rate=SR):
    """Fast linear attack, then exponential decay with time constant tau."""
    na = max(1, int(attack * rate))
    return [
        (i / na) if i < na else math.exp(-(i - na) / (tau * rate)) for i in range(n)
    ]


def finish(x, peak, fade_in=0.003, fade_out=0.02, rate=SR):
    """Scales to the given peak and fades the ends, so one-shots start and end
    at silence."""
    m = max(abs(v) for v in x) or 1.0
    g = peak / m
    n = len(x)
    fi, fo = max(1, int(fade_in * rate)), max(1, int(fade_out * rate))
    out = [v * g for v in x]
    for i in range(min(fi, n)):
        out[i] *= i / fi
    for i in range(min(fo, n)):
        out[n - 1 - i] *= i / fo
    return out


def scale_loop(x, peak):
    m = max(abs(v) for v in x) or 1.0
    return [v * peak / m for v in x]


def saturate(x, drive):
    t = math.tanh(drive)
    return [math.tanh(v * drive) / t for v in x]


def midi_hz(m):
    return 440.0 * 2 ** ((m - 69) / 12)


def write_wav(path, x, rate=SR):
    data = array.array("h", (max(-32767, min(32767, int(round(v * 32767)))) for v in x))
    if sys.byteorder != "little":
        data.byteswap()
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data.tobytes())


# --- Engines ------------------------------------------------------------------


def exhaust_kernels(rng, count, length, bands, tau, grit=0.3):
    """Exhaust pulses: each a knock ringing the pipe's resonances (frequency,
    ring time, gain), with a little noise, all slightly different so a pulse
    train does not buzz."""
    kernels = []
    for _ in range(count):
        k = zeros(length)
        for fc, ring, g in bands:
            f = fc * rng.uniform(0.96, 1.04)
            ph = rng.uniform(-0.3, 0.3)
            for i in range(length):
                k[i] += g * math.sin(TAU * f * i / SR + ph) * math.exp(-i / (ring * SR))
        burst = times(noise(length, rng), decay(length, tau, attack=0.0008))
        burst = biquad(burst, "lp", 2500, 0.7)
        na = seconds(0.001)
        onset = [min(1.0, i / na) for i in range(length)]
        kernels.append([v * o + grit * b for v, o, b in zip(k, onset, burst)])
    return kernels


def firing_times(n, rate_at, rng, jitter):
    """Sample positions of engine firings; rate_at(t) -> firings per second."""
    out = []
    t = 0.0
    while True:
        pos = int(t * SR)
        if pos >= n:
            return out
        out.append(pos)
        t += (1.0 / rate_at(t)) * (1 + rng.uniform(-jitter, jitter))


def pulse_train(n, positions, kernels, amp_at, pattern, rng, wrap=False):
    out = zeros(n)
    for k, pos in enumerate(positions):
        a = amp_at(pos / SR) * pattern[k % len(pattern)] * rng.uniform(0.85, 1.15)
        add_into(out, rng.choice(kernels), pos, a, wrap)
    return out


def diesel(n, rng, load_at, rpm_at=None, positions=None):
    """A six-cylinder diesel: exhaust chug, injector clatter and a low thump.
    Either rpm_at(t) drives the firings, or the firings are given (a loop,
    whose pulses then wrap around its end)."""
    kernels = exhaust_kernels(
        rng, 10, 900, [(70, 0.012, 1.0), (160, 0.009, 0.7), (430, 0.005, 0.3)], 0.006
    )
    ticks = exhaust_kernels(rng, 6, 160, [(2600, 0.0015, 1.0), (4100, 0.001, 0.6)], 0.001, 0.5)
    wrap = positions is not None
    if not wrap:  # four strokes, six cylinders: three firings a turn
        positions = firing_times(n, lambda t: rpm_at(t) / 60 * 3, rng, 0.015)
    pattern = [1.0, 0.82, 0.93, 0.76, 0.97, 0.85]
    chug = pulse_train(n, positions, kernels, load_at, pattern, rng, wrap)
    clatter = pulse_train(n, positions, ticks, lambda t: 0.05, [1.0, 0.7, 0.9], rng, wrap)
    return [c + d for c, d in zip(chug, clatter)]


def air_hiss(n, rng, attack, tau, fc=3800):
    h = biquad(biquad(noise(n, rng), "hp", 1800, 0.8), "bp", fc, 0.6)
    return times(h, decay(n, tau, attack))


def truck_arrive(rng):
    n = seconds(4.0)
    # Slows from 1400 to idle with the engine braking, coming closer.
    rpm = lambda t: 650 + 750 * max(0.0, 1 - t / 3.0) ** 1.6
    near = lambda t: 0.35 + 0.65 * min(1.0, t / 2.6)
    eng = diesel(n, rng, lambda t: near(t) * (1.0 if t < 3.0 else 0.8), rpm)
    eng = onepole(biquad(eng, "hp", 30), lambda i: 900 + 1600 * min(1.0, i / (2.6 * SR)))
    road = biquad(noise(n, rng), "lp", 500, 0.9)
    road = times(road, envelope(n, [(0, 0.15), (1.5, 0.35), (2.9, 0.05), (4.0, 0.0)]))
    # A soft brake squeal as it stops, then the air brake.
    sq = zeros(n)
    s0, s1 = seconds(2.45), seconds(3.05)
    ph = 0.0
    for i in range(s0, s1):
        t = (i - s0) / SR
        ph += TAU * (2750 + 25 * math.sin(TAU * 6 * t)) / SR
        a = math.sin(math.pi * t / ((s1 - s0) / SR)) ** 2
        sq[i] = a * (math.sin(ph) + 0.3 * math.sin(2 * ph))
    hiss = zeros(n)
    add_into(hiss, air_hiss(seconds(0.8), rng, 0.01, 0.18), seconds(3.15))
    out = mix((eng, 1.0), (road, 0.7), (sq, 0.02), (hiss, 0.2))
    return finish(out, 0.8, fade_in=0.05, fade_out=0.25)


def truck_wait(rng):
    n = 147 * 300  # 2.0 s loop
    count = 66  # idling at 660 rpm: 33 firings a second
    step = n / count
    pos = [int(k * step + rng.uniform(-0.015, 0.015) * step) for k in range(count)]
    # The body rocks slowly: louder and softer, twice per loop.
    load = lambda t: 0.85 + 0.15 * math.sin(TAU * t)
    eng = diesel(n, rng, load, positions=pos)
    eng = circular(lambda x: biquad(biquad(x, "hp", 30), "lp", 3500, 0.7), eng, 8000)
    # The compactor's hydraulic pump hums along (whole cycles per loop).
    hum = [
        0.5 * math.sin(TAU * 110 * i / SR)
        + 0.3 * math.sin(TAU * 220 * i / SR + 0.7)
        + 0.12 * math.sin(TAU * 330 * i / SR + 1.9)
        for i in range(n)
    ]
    rumble = circular(lambda x: biquad(x, "lp", 160, 0.9), noise(n, rng), 8000)
    out = mix((eng, 1.0), (hum, 0.05), (rumble, 0.5))
    return scale_loop(out, 0.7)


def truck_leave(rng):
    n = seconds(4.5)
    hiss = air_hiss(seconds(0.45), rng, 0.005, 0.09, fc=4500)

    def rpm(t):  # first gear up to 1700, a shift at 1.9 s, second gear
        if t < 0.35:
            return 650
        if t < 1.9:
            return 650 + 1050 * ((t - 0.35) / 1.55) ** 0.8
        if t < 2.2:
            return 1700 - 600 * (t - 1.9) / 0.3
        return 1100 + 450 * min(1.0, (t - 2.2) / 2.0)

    def load(t):
        far = max(0.0, 1 - max(0.0, t - 1.0) / 3.5) ** 1.4
        shift = 0.55 if 1.9 <= t < 2.2 else 1.0
        return (0.7 if t < 0.35 else 1.0) * far * shift

    eng = diesel(n, rng, load, rpm)
    eng = onepole(biquad(eng, "hp", 30), lambda i: 2600 - 1900 * min(1.0, i / n))
    road = biquad(noise(n, rng), "lp", 480, 0.9)
    road = times(road, envelope(n, [(0, 0.0), (0.6, 0.05), (2.0, 0.3), (4.5, 0.0)]))
    out = zeros(n)
    add_into(out, hiss, 0, 0.22)
    out = mix((out, 1.0), (eng, 1.0), (road, 0.6))
    return finish(out, 0.8, fade_out=0.4)


def mower(rng):
    n = 147 * 300  # 2.0 s loop
    count = 56  # a single cylinder at 3360 rpm fires 28 times a second
    step = n / count
    pos = [int(k * step + rng.uniform(-0.02, 0.02) * step) for k in range(count)]
    kernels = exhaust_kernels(
        rng, 8, 500, [(180, 0.006, 1.0), (520, 0.004, 0.6), (1400, 0.002, 0.3)], 0.004, 0.5
    )
    pops = pulse_train(n, pos, kernels, lambda t: 1.0, [1.0, 0.9], rng, wrap=True)
    # The blade: two tips at 56 turns a second sweep the air.
    air = circular(lambda x: biquad(x, "bp", 900, 0.8), noise(n, rng), 4000)
    air = [a * (0.6 + 0.4 * math.sin(TAU * 112 * i / SR)) for i, a in enumerate(air)]
    whine = [
        math.sin(TAU * 448 * i / SR) + 0.4 * math.sin(TAU * 896 * i / SR + 1.1)
        for i in range(n)
    ]
    # Grass being cut: bright rustle that flutters.
    flutter = circular(lambda x: biquad(x, "lp", 6, 0.7), noise(n, rng), 8000)
    m = max(abs(v) for v in flutter)
    grass = circular(lambda x: biquad(x, "hp", 3000, 0.7), noise(n, rng), 2000)
    grass = [g * (0.5 + 0.5 * abs(f) / m) for g, f in zip(grass, flutter)]
    out = mix((pops, 1.0), (air, 0.5), (whine, 0.012), (grass, 0.12))
    out = circular(lambda x: biquad(biquad(x, "hp", 40), "lp", 5000, 0.7), out, 8000)
    return scale_loop(saturate(scale_loop(out, 1.0), 1.6), 0.7)


# --- Garden tools and bags ----------------------------------------------------


def metal_ring(n, rng, partials, tau):
    out = zeros(n)
    for f, g in partials:
        f *= rng.uniform(0.98, 1.02)
        ph = rng.uniform(0, TAU)
        for i in range(n):
            out[i] += g * math.sin(TAU * f * i / SR + ph) * math.exp(-i / (tau * SR))
    return out


def snip(rng, strength):
    n = seconds(0.3)
    slide = biquad(noise(n, rng), "bp", 5200, 1.2)
    slide = times(slide, envelope(n, [(0, 0.0), (0.07, 0.35), (0.085, 0.0), (0.3, 0.0)]))
    click = zeros(n)
    c0 = seconds(0.08)
    add_into(click, times(noise(60, rng), decay(60, 0.0008, 0.0002)), c0)
    ring = zeros(n)
    blades = [(3150, 1.0), (4420, 0.7), (6310, 0.4)]
    add_into(ring, metal_ring(seconds(0.15), rng, blades, 0.03), c0)
    leaves = biquad(noise(n, rng), "bp", 2600, 0.7)
    crackle = [1.0 if rng.random() < 0.02 else 0.25 for _ in range(n)]
    leaves = times(times(leaves, crackle), [0.0] * c0 + decay(n - c0, 0.07, 0.004))
    click = biquad(click, "hp", 2500, 0.7)
    out = mix((slide, 1.0), (click, 0.4), (ring, 0.3), (leaves, 1.0))
    return [v * strength for v in out]


def scissors_cut(rng):
    n = seconds(0.75)
    out = zeros(n)
    add_into(out, snip(rng, 1.0), 0)
    add_into(out, snip(rng, 0.75), seconds(0.36))
    return finish(out, 0.75, fade_out=0.05)


def grains(n, rng, per_second, shortest, longest, start=0, end=None):
    """A rustle's texture: short bursts of random loudness, one after another."""
    out = zeros(n)
    end = n if end is None else end
    count = int(per_second * (end - start) / SR)
    for _ in range(count):
        length = int(rng.uniform(shortest, longest) * SR)
        at = rng.randrange(start, max(start + 1, end - length))
        a = rng.random() ** 2
        for i in range(length):
            w = math.sin(math.pi * i / length)
            out[at + i if at + i < n else n - 1] += a * w * w
    return out


def rake(rng):
    n = seconds(0.7)
    stroke = envelope(n, [(0, 0.0), (0.06, 0.7), (0.3, 1.0), (0.55, 0.5), (0.66, 0.0), (0.7, 0.0)])
    # Leaves crackling and rolling over each other.
    leaves = biquad(biquad(noise(n, rng), "bp", 2400, 0.6), "lp", 7000, 0.7)
    leaves = times(leaves, grains(n, rng, 140, 0.004, 0.02, 0, seconds(0.66)))
    # Tines ticking over twigs and dry ground.
    ticks = zeros(n)
    for i in range(n):
        if rng.random() < 0.004:
            ticks[i] = rng.uniform(-1, 1)
    ticks = biquad(ticks, "bp", 3300, 2.5)
    # The rake's head dragging through grass: a low, breathy scrape.
    scrape = biquad(biquad(noise(n, rng), "bp", 650, 0.8), "lp", 1500, 0.7)
    out = times(mix((leaves, 1.0), (ticks, 1.2), (scrape, 0.3)), stroke)
    return finish(out, 0.75, fade_out=0.03)


def whoosh(rng, n, f0, f1, f2):
    mid = n // 2

    def fc(i):
        if i < mid:
            return f0 + (f1 - f0) * i / mid
        return f1 + (f2 - f1) * (i - mid) / (n - mid)

    w = svf_band(noise(n, rng), fc, q=1.6)
    bell = [math.sin(math.pi * i / n) ** 2 for i in range(n)]
    return times(w, bell)


def bag_throw(rng):
    n = seconds(0.45)
    w = whoosh(rng, n, 350, 1400, 500)
    # The plastic flaps as it flies.
    flap = [0.75 + 0.25 * math.sin(TAU * 23 * i / SR) for i in range(n)]
    return finish(times(w, flap), 0.7, fade_out=0.03)


def thud(rng, n, f_hi, f_lo, tau):
    out = zeros(n)
    ph = 0.0
    for i in range(n):
        t = i / SR
        f = f_lo + (f_hi - f_lo) * math.exp(-t / 0.03)
        ph += TAU * f / SR
        out[i] = math.sin(ph) * math.exp(-t / tau)
    body = times(biquad(noise(n, rng), "lp", 350, 0.8), decay(n, tau * 0.6))
    return mix((out, 1.0), (body, 0.8))


def crinkle(rng, n, density, tau, start=0):
    out = zeros(n)
    for i in range(start, n):
        if rng.random() < density * math.exp(-(i - start) / (tau * SR)):
            out[i] = rng.uniform(-1, 1)
    return biquad(biquad(out, "hp", 2000, 0.7), "bp", 4500, 0.8)


def bag_drop(rng):
    n = seconds(0.5)
    t = thud(rng, n, 120, 52, 0.08)
    c = crinkle(rng, n, 0.12, 0.1, start=seconds(0.01))
    shift = biquad(noise(n, rng), "bp", 900, 0.7)
    shift = times(shift, envelope(n, [(0, 0), (0.03, 0.3), (0.3, 0.0), (0.5, 0)]))
    return finish(mix((t, 1.0), (c, 1.4), (shift, 0.5)), 0.8, fade_out=0.05)


def footstep(rng):
    n = seconds(0.26)
    t = thud(rng, n, 95, 60, 0.035)
    crunch = biquad(noise(n, rng), "bp", 3000, 0.7)
    grain = [1.0 if rng.random() < 0.06 else 0.2 for _ in range(n)]
    crunch = times(times(crunch, grain), decay(n, 0.05, 0.006))
    return finish(mix((t, 0.7), (crunch, 1.0)), 0.6, fade_out=0.03)


def dig(rng):
    n = seconds(0.8)
    # The blade pushes into soil: dense gritty crunch.
    grit = zeros(n)
    for i in range(n):
        if rng.random() < 0.08:
            grit[i] = rng.uniform(-1, 1)
    grit = biquad(grit, "lp", 1600, 0.8)
    push = envelope(n, [(0, 0.0), (0.02, 1.0), (0.22, 0.6), (0.3, 0.05), (0.8, 0.0)])
    stone = zeros(n)
    pebble = metal_ring(seconds(0.12), rng, [(2300, 1.0), (3750, 0.5)], 0.018)
    add_into(stone, pebble, seconds(0.04))
    # Loose soil sliding off the blade.
    fall = crinkle(rng, n, 0.03, 0.25, start=seconds(0.32))
    slide = biquad(noise(n, rng), "lp", 600)
    slide = times(slide, envelope(n, [(0, 0), (0.32, 0), (0.4, 0.25), (0.8, 0)]))
    fall = mix((fall, 1.0), (slide, 1.0))
    knock = thud(rng, n, 90, 50, 0.05)
    out = mix((times(grit, push), 2.2), (stone, 0.12), (fall, 0.8), (knock, 0.5))
    return finish(out, 0.75, fade_out=0.05)


def water_pour(rng):
    n = 147 * 300  # 2.0 s loop
    stream = circular(lambda x: biquad(x, "bp", 1300, 0.5), noise(n, rng), 4000)
    sway = circular(lambda x: biquad(x, "lp", 3, 0.7), noise(n, rng), 20000)
    m = max(abs(v) for v in sway)
    stream = [s * (0.7 + 0.3 * w / m) for s, w in zip(stream, sway)]
    # Bubbles: short sine chirps that rise as they ring out.
    bubbles = zeros(n)
    for _ in range(150):
        f0 = rng.uniform(500, 2200)
        tau = rng.uniform(0.004, 0.012)
        length = int(tau * 5 * SR)
        amp = rng.uniform(0.3, 1.0)
        ph = 0.0
        b = []
        for i in range(length):
            t = i / SR
            ph += TAU * f0 * (1 + 0.1 * t / tau) / SR
            b.append(amp * math.sin(ph) * math.exp(-t / tau))
        add_into(bubbles, b, rng.randrange(n), 1.0, wrap=True)
    splash = circular(lambda x: biquad(x, "hp", 4000, 0.7), noise(n, rng), 2000)
    out = mix((stream, 0.6), (bubbles, 0.5), (splash, 0.08))
    return scale_loop(out, 0.6)


# --- Interface ----------------------------------------------------------------


def click(rng):
    n = seconds(0.08)
    body = [
        math.sin(TAU * 1250 * i / SR) * math.exp(-i / (0.014 * SR))
        + 0.35 * math.sin(TAU * 2480 * i / SR) * math.exp(-i / (0.006 * SR))
        for i in range(n)
    ]
    tick = biquad(times(noise(n, rng), decay(n, 0.0012, 0.0003)), "hp", 3000)
    return finish(mix((body, 1.0), (tick, 0.5)), 0.7, fade_in=0.0005, fade_out=0.01)


def mallet(f, dur, vel=1.0):
    """Soft marimba-like note: fundamental with quickly fading overtones."""
    n = seconds(dur)
    out = [0.0] * n
    parts = [(1.0, 1.0, 0.55), (2.0, 0.12, 0.2), (4.0, 0.22, 0.06), (9.8, 0.06, 0.02)]
    for ratio, g, tau in parts:
        fr = f * ratio
        if fr > SR * 0.45:
            continue
        w = TAU * fr / SR
        k = 1.0 / (tau * SR)
        for i in range(n):
            out[i] += g * math.sin(w * i) * math.exp(-i * k)
    na = seconds(0.003)
    for i in range(min(na, n)):
        out[i] *= i / na
    return [v * vel for v in out]


def pickup(rng):
    n = seconds(0.22)
    out = zeros(n)
    add_into(out, mallet(midi_hz(79), 0.2, 0.8), 0)
    add_into(out, mallet(midi_hz(86), 0.16, 1.0), seconds(0.06))
    grab = times(biquad(noise(n, rng), "bp", 700, 0.8), decay(n, 0.02, 0.002))
    return finish(mix((out, 1.0), (grab, 0.3)), 0.6, fade_out=0.04)


def level_up(rng):
    n = seconds(1.4)
    out = zeros(n)
    for k, m in enumerate([72, 76, 79, 84]):
        add_into(out, mallet(midi_hz(m), 1.2 - 0.09 * k, 0.8), seconds(0.085 * k))
    # The chord rings on, with a few high sparkles over it.
    for m in (84, 88, 91):
        add_into(out, mallet(midi_hz(m), 1.0, 0.35), seconds(0.34))
    for k in range(7):
        m = rng.choice((96, 100, 103, 108))
        at = seconds(0.38 + 0.09 * k + rng.uniform(0, 0.04))
        add_into(out, mallet(midi_hz(m), 0.25, 0.12), at)
    return finish(out, 0.75, fade_out=0.1)


# --- Music --------------------------------------------------------------------


def ep_note(f, n, vel, hold):
    """Electric-piano-like FM note: bright attack mellowing out, released
    after `hold` samples."""
    out = [0.0] * n
    w = TAU * f / SR
    rel = seconds(0.12)
    for i in range(n):
        t = i / SR
        index = 0.3 + 1.3 * math.exp(-t / 0.25)
        a = math.exp(-t / 1.4) * min(1.0, i / 60.0)
        if i > hold:
            a *= max(0.0, 1 - (i - hold) / rel)
        out[i] = vel * a * math.sin(w * i + index * math.sin(w * i))
    return out


def bass_note(f, n, vel, hold):
    out = [0.0] * n
    w = TAU * f / SR
    rel = seconds(0.06)
    for i in range(n):
        t = i / SR
        a = (0.55 + 0.45 * math.exp(-t / 0.15)) * min(1.0, i / 80.0)
        if i > hold:
            a *= max(0.0, 1 - (i - hold) / rel)
        x = w * i
        out[i] = vel * a * (math.sin(x) + 0.35 * math.sin(2 * x) + 0.12 * math.sin(3 * x))
    return out


def flute_note(f, n, vel, hold, rng):
    out = [0.0] * n
    rel = seconds(0.1)
    ph = 0.0
    breath = biquad(noise(n, rng), "bp", min(f * 2, 8000), 2.0)
    for i in range(n):
        t = i / SR
        vib = 1 + 0.004 * math.sin(TAU * 5.2 * t) * min(1.0, max(0.0, (t - 0.15) / 0.2))
        ph += TAU * f * vib / SR
        a = min(1.0, t / 0.05) * (0.85 + 0.15 * math.exp(-t / 0.1))
        if i > hold:
            a *= max(0.0, 1 - (i - hold) / rel)
        tone = math.sin(ph) + 0.22 * math.sin(2 * ph) + 0.06 * math.sin(3 * ph)
        out[i] = vel * a * (tone + 0.08 * breath[i] * (1 + 2 * math.exp(-t / 0.04)))
    return out


def kick(n):
    out = [0.0] * n
    ph = 0.0
    for i in range(n):
        t = i / SR
        ph += TAU * (45 + 70 * math.exp(-t / 0.03)) / SR
        out[i] = math.sin(ph) * math.exp(-t / 0.12)
    return out


def rim(rng, n):
    body = biquad(noise(n, rng), "bp", 1800, 1.2)
    tone = [math.sin(TAU * 420 * i / SR) * math.exp(-i / (0.02 * SR)) for i in range(n)]
    return [b * math.exp(-i / (0.05 * SR)) + 0.6 * t for i, (b, t) in enumerate(zip(body, tone))]


def shaker(rng, n):
    s = biquad(noise(n, rng), "hp", 6000, 0.7)
    return times(s, decay(n, 0.025, 0.004))


def reverb(x, mixlevel, warm):
    """A small room (parallel combs into all-passes), run around the loop."""

    def comb(v, d, fb, damp):
        buf = [0.0] * d
        out = [0.0] * len(v)
        k = 0
        lp = 0.0
        for i, s in enumerate(v):
            y = buf[k]
            lp = y + damp * (lp - y)
            buf[k] = s + fb * lp
            out[i] = y
            k = k + 1 if k + 1 < d else 0
        return out

    def allpass(v, d, g):
        buf = [0.0] * d
        out = [0.0] * len(v)
        k = 0
        for i, s in enumerate(v):
            b = buf[k]
            y = b - g * s
            buf[k] = s + g * y
            out[i] = y
            k = k + 1 if k + 1 < d else 0
        return out

    def room(v):
        wet = zeros(len(v))
        for d in (743, 811, 877, 947):
            c = comb(v, d, 0.78, 0.35)
            for i in range(len(v)):
                wet[i] += c[i] * 0.25
        return allpass(allpass(wet, 277, 0.5), 113, 0.5)

    wet = circular(room, x, warm)
    return [a + mixlevel * b for a, b in zip(x, wet)]


class Style:
    """How a song is played: chord hits and bass notes in a bar, as (beat,
    beats, velocity or midi); cymbal hits as (beat, velocity); kick and rim
    beats, from which bar the drums come in, and the lead per melody beat."""

    def __init__(self, **kw):
        self.__dict__.update(kw)


def render_song(beat, chords, melody, style, rng):
    """Lays a song onto a loop of one bar per chord. Notes are (beat, beats,
    midi); each chord is (bass root, chord notes)."""
    bars = len(chords)
    n = bars * 4 * beat
    tonal = zeros(n)
    rhythm = zeros(n)
    at = lambda b: int(round(b * beat))
    for bar, chord in enumerate(chords):
        b0 = bar * 4
        for hit, length, vel in style.comp:
            hold = at(length)
            for m in chord[1]:
                note = ep_note(midi_hz(m), hold + seconds(0.13), vel, hold)
                add_into(tonal, note, at(b0 + hit), 0.16, wrap=True)
        for off, length, m in style.bass(bar, chord):
            hold = at(length) - seconds(0.03)
            note = bass_note(midi_hz(m), hold + seconds(0.07), 1.0, hold)
            add_into(tonal, note, at(b0 + off), 0.34, wrap=True)
    for start, length, m in melody:
        hold = at(length) - seconds(0.02)
        f = midi_hz(m)
        if style.lead(start) == "flute":
            note = flute_note(f, hold + seconds(0.11), 1.0, hold, rng)
            add_into(tonal, note, at(start), 0.2, wrap=True)
        else:
            note = mallet(f, min(1.6, length * beat / SR + 0.6))
            add_into(tonal, note, at(start), 0.36, wrap=True)
    kick_s = kick(seconds(0.35))
    for bar in range(bars):
        b0 = bar * 4
        for b, vel in style.hats:
            add_into(rhythm, shaker(rng, seconds(0.08)), at(b0 + b), 0.07 * vel, wrap=True)
        if bar >= style.drums_from:
            for b in style.kicks:
                add_into(rhythm, kick_s, at(b0 + b), 0.5, wrap=True)
            for b in style.rims:
                add_into(rhythm, rim(rng, seconds(0.12)), at(b0 + b), 0.16, wrap=True)
    tonal = reverb(tonal, 0.35, seconds(2.0))
    return [a + b for a, b in zip(tonal, rhythm)]


def music(rng):
    beat = 147 * 70  # 128.6 beats a minute; 16 bars make a 29.9 s loop
    C, Am, F, G = (48, (60, 64, 67)), (45, (57, 60, 64)), (41, (57, 60, 65)), (43, (59, 62, 67))
    Em, Dm = (40, (59, 64, 67)), (38, (57, 62, 65))
    chords = [C, Am, F, G, C, Am, F, G, F, G, Em, Am, Dm, G, F, G]
    e, q, h = 0.5, 1.0, 2.0
    line = [
        # bars 1-4
        (0, e, 67), (0.5, e, 72), (1, q, 76), (2, e, 76), (2.5, e, 74), (3, q, 72),
        (4, 1.5, 69), (5.5, e, 72), (6, q, 76), (7, q, 74),
        (8, e, 72), (8.5, e, 74), (9, q, 77), (10, q, 81), (11, e, 79), (11.5, e, 77),
        (12, q, 76), (13, h, 74), (15.5, e, 67),
        # bars 5-8
        (16, e, 72), (16.5, e, 76), (17, q, 79), (18, e, 81), (18.5, e, 79), (19, q, 76),
        (20, q, 81), (21, e, 79), (21.5, e, 76), (22, q, 72), (23, e, 74), (23.5, e, 76),
        (24, 1.5, 77), (25.5, e, 76), (26, q, 74), (27, q, 72),
        (28, 3.0, 74), (31, e, 71), (31.5, e, 74),
        # bars 9-12: the flute takes the tune up
        (32, q, 84), (33, e, 81), (33.5, e, 79), (34, q, 77), (35, q, 81),
        (36, 1.5, 79), (37.5, e, 77), (38, q, 76), (39, q, 74),
        (40, e, 76), (40.5, e, 79), (41, q, 83), (42, e, 79), (42.5, e, 76), (43, q, 71),
        (44, q, 72), (45, q, 76), (46, h, 81),
        # bars 13-16
        (48, e, 77), (48.5, e, 76), (49, q, 74), (50, q, 81), (51, q, 77),
        (52, 1.5, 79), (53.5, e, 77), (54, q, 74), (55, q, 71),
        (56, e, 69), (56.5, e, 72), (57, q, 77), (58, e, 76), (58.5, e, 74), (59, q, 72),
        (60, h, 74), (62, q, 71),
    ]
    style = Style(
        comp=[(0, 1.5, 1.0), (1.5, 1.0, 0.55), (3, 1.0, 0.7)],
        bass=lambda bar, c: [
            (0, 1.5, c[0]), (1.5, 1.0, c[0] + 7), (2.5, 0.5, c[0]), (3, 1.0, c[0] + 12)
        ],
        hats=[(k / 4, (1.0, 0.35, 0.6, 0.35)[k % 4]) for k in range(16)],
        kicks=[0, 2.5],
        rims=[1, 3],
        drums_from=4,
        lead=lambda b: "flute" if b >= 32 else "mallet",
    )
    return scale_loop(render_song(beat, chords, line, style, rng), 0.7)


def radio(rng):
    rate = SR // 2  # the radio's speaker passes little above 3.5 kHz
    beat = 147 * 64  # at 22050 Hz: 140.6 beats a minute, 8 bars make 13.7 s
    G, Em, Am, D7 = (43, (59, 62, 64)), (40, (55, 59, 62)), (45, (60, 64, 67)), (38, (54, 57, 60))
    chords = [G, Em, Am, D7, G, Em, Am, D7]
    walks = {43: [43, 47, 50, 52], 40: [40, 43, 47, 50], 45: [45, 48, 52, 55], 38: [50, 48, 45, 42]}
    sw = 2 / 3  # the off-beat eighth comes late
    line = [
        (0, 1, 74), (1, sw, 71), (1 + sw, 1 - sw, 74), (2, 1, 76), (3, 1, 74),
        (4, 2, 71), (6, sw, 67), (6 + sw, 1 - sw, 69), (7, 1, 71),
        (8, 1, 72), (9, 1, 76), (10, 1, 79), (11, 1, 76),
        (12, 1.5, 78), (13.5, 0.5, 76), (14, 1, 74), (15, 1, 72),
        (16, 1, 71), (17, sw, 74), (17 + sw, 1 - sw, 71), (18, 1, 67), (19, 1, 71),
        (20, 2, 76), (22, 1, 74), (23, 1, 71),
        (24, sw, 69), (24 + sw, 1 - sw, 71), (25, 1, 72), (26, sw, 76), (26 + sw, 1 - sw, 74),
        (27, 1, 72),
        (28, 2, 69), (30, 1, 66), (31, 1, 69),
    ]
    style = Style(
        comp=[(0, 0.6, 0.8), (1 + sw, 0.3, 0.5), (2, 0.6, 0.7), (3 + sw, 0.3, 0.5)],
        bass=lambda bar, c: [(k, 1, m) for k, m in enumerate(walks[c[0]])],
        hats=[(0, 1.0), (1, 1.0), (1 + sw, 0.6), (2, 1.0), (3, 1.0), (3 + sw, 0.6)],
        kicks=[0, 2],
        rims=[1, 3],
        drums_from=0,
        lead=lambda b: "flute",
    )
    # Played at the full rate, then squeezed through a small radio.
    song = render_song(beat, chords, line, style, rng)
    song = circular(lambda x: biquad(biquad(x, "hp", 280, 0.7), "lp", 3400, 0.9), song, 4000)
    song = saturate(scale_loop(song, 1.0), 1.8)
    song = song[::2]
    hiss = circular(lambda x: biquad(x, "hp", 1500, rate=rate), noise(len(song), rng), 2000)
    crackle = [rng.uniform(-1, 1) if rng.random() < 0.0008 else 0.0 for _ in song]
    out = [s + 0.025 * h + 0.25 * c for s, h, c in zip(song, hiss, crackle)]
    return scale_loop(out, 0.65), rate


# --- Main ---------------------------------------------------------------------

SOUNDS = [
    ("truck_arrive.wav", truck_arrive),
    ("truck_wait.wav", truck_wait),
    ("truck_leave.wav", truck_leave),
    ("scissors_cut.wav", scissors_cut),
    ("rake.wav", rake),
    ("mower.wav", mower),
    ("music.wav", music),
    ("click.wav", click),
    ("pickup.wav", pickup),
    ("bag_throw.wav", bag_throw),
    ("bag_drop.wav", bag_drop),
    ("footstep.wav", footstep),
    ("level_up.wav", level_up),
    ("water_pour.wav", water_pour),
    ("dig.wav", dig),
    ("radio.wav", radio),
]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "sounds")
    only = set(sys.argv[2:])
    os.makedirs(out_dir, exist_ok=True)
    total = 0
    for seed, (name, make) in enumerate(SOUNDS, start=1):
        if only and name not in only:
            continue
        result = make(random.Random(seed * 7919))
        samples, rate = result if isinstance(result, tuple) else (result, SR)
        path = os.path.join(out_dir, name)
        write_wav(path, samples, rate)
        size = os.path.getsize(path)
        total += size
        print(f"{name:18} {len(samples) / rate:6.2f} s {size / 1024:8.1f} KiB")
    print(f"{'total':18} {'':8} {total / 1024:8.1f} KiB")


if __name__ == "__main__":
    main()
