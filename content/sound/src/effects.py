"""The game's short sounds: what the player's taps do, and the cues of the cutscenes.

One family: small, close and dry, in the house's wood, brass and paper, the tuned ones on the
notes of D (the key of the title and the credits). Every one is mono, starts at once, ends in
silence, and is levelled far under the music (see LEVEL in pieces.py).
"""

import math
import random

import synth
from synth import RATE, TAU

# ---------------------------------------------------------------- pieces of sound


def _n(seconds):
    return int(seconds * RATE)


def _tone(f, seconds, tau, partials=((1.0, 1.0),)):
    """A plucked tone: a few partials dying away."""
    n = _n(seconds)
    out = synth.zeros(n)
    for ratio, amp in partials:
        out = synth.plus(out, synth.times(synth.sine(n, f * ratio), synth.scale(synth.exp_decay(n, tau / ratio ** 0.5), amp)))
    return synth.times(out, synth.envelope(n, 0.003, seconds - 0.03, 0.03))


def _chime(f, seconds=0.6, tau=0.22):
    """A small brass chime: a bar's inharmonic modes, short."""
    return _tone(f, seconds, tau, ((1.0, 1.0), (2.756, 0.28), (5.404, 0.08)))


def _knock(f, seconds, tau, rng, noise_gain=0.35):
    """A knock of wood: a sinking tone and a breath of noise."""
    n = _n(seconds)
    sweep = [f * (1.0 + 0.6 * math.exp(-i / (0.006 * RATE))) for i in range(n)]
    phase, body = 0.0, synth.zeros(n)
    for i, fr in enumerate(sweep):
        phase += TAU * fr / RATE
        body[i] = math.sin(phase)
    body = synth.times(body, synth.exp_decay(n, tau))
    hiss = synth.times(synth.one_pole(synth.noise(n, rng), 3000.0), synth.exp_decay(n, tau * 0.3))
    return synth.plus(body, synth.scale(hiss, noise_gain))


def _click(rng, modes, seconds=0.06, tau=0.0012):
    """A metal click: a burst ringing in small modes."""
    n = _n(seconds)
    burst = synth.times(synth.noise(n, rng), synth.exp_decay(n, tau))
    ring = synth.zeros(n)
    for f, q, g in modes:
        ring = synth.plus(ring, synth.scale(synth.resonator(burst, f, q), g))
    ring = synth.scale(ring, 1.0 / max(synth.peak(ring), 1e-9))
    return synth.plus(ring, synth.scale(burst, 0.3))


def _swish(seconds, f0, f1, rng, q=2.0):
    """Air moved: noise through a band that slides from f0 to f1, rising and falling."""
    n = _n(seconds)
    src = synth.noise(n, rng)
    out = synth.zeros(n)
    # The band moves in short blocks, each filtered on its own and cross-faded.
    block = _n(0.02)
    r_y1 = r_y2 = 0.0
    for start in range(0, n, block):
        x = start / max(1, n - 1)
        f = f0 * (f1 / f0) ** x
        r = math.exp(-math.pi * f / (q * RATE))
        c1, c2, g = 2.0 * r * math.cos(TAU * f / RATE), -r * r, 1.0 - r
        for i in range(start, min(n, start + block)):
            y = g * src[i] + c1 * r_y1 + c2 * r_y2
            out[i] = y
            r_y2, r_y1 = r_y1, y
    env = [math.sin(math.pi * i / n) ** 1.5 for i in range(n)]
    return synth.times(out, env)


def _thud(seconds, f, rng, tau=0.09, drop=0.5):
    """Something heavy meets the floor: a low tone that sinks, and dust."""
    n = _n(seconds)
    phase, body = 0.0, synth.zeros(n)
    for i in range(n):
        fr = f * (1.0 - drop + drop * math.exp(-i / (0.05 * RATE)))
        phase += TAU * fr / RATE
        body[i] = math.sin(phase)
    body = synth.times(body, synth.exp_decay(n, tau))
    dust = synth.times(synth.one_pole(synth.noise(n, rng), 900.0), synth.exp_decay(n, tau * 0.6))
    return synth.plus(body, synth.scale(dust, 2.5))


def _room(x, seconds=0.5, mix=0.12):
    """A little of the house around a dry sound."""
    x = synth.highpass(x, 40.0)
    rl, rr = synth.reverb(x, seconds=seconds, damp=0.5, predelay=0.008, circular=False)
    out = synth.zeros(len(x))
    synth.add_into(out, x)
    synth.add_into(out, synth.scale(synth.plus(rl, rr), 0.5), 0, mix)
    return out


def _finish(x, seconds):
    """Cut to length with a short fade, so it ends in silence."""
    n = _n(seconds)
    out = synth.zeros(n)
    synth.add_into(out, x)
    fade = min(0.04, seconds / 4)
    return [synth.times(out, synth.envelope(n, 0.0005, seconds - fade, fade))]


def _mix(seconds, parts):
    """parts: (signal, start in s, peak it is scaled to)."""
    out = synth.zeros(_n(seconds))
    for sig, at, level in parts:
        synth.add_into(out, sig, _n(at), level / max(synth.peak(sig), 1e-9))
    return out


D5, FS5, A5, D6, FS6, A6 = 587.33, 739.99, 880.0, 1174.66, 1479.98, 1760.0

# ---------------------------------------------------------------- the player's taps


def pickup():
    """Something taken: two chime notes rising, A then D."""
    return _finish(_room(_mix(0.6, [(_chime(A5, 0.5), 0.0, 0.6), (_chime(D6, 0.5), 0.07, 0.8)])), 0.6)


def bar_open():
    """The item bar slides open: a short rising swish and a soft tick."""
    rng = random.Random(21)
    return _finish(_mix(0.3, [(_swish(0.24, 500.0, 1800.0, rng), 0.0, 0.7),
                              (_knock(900.0, 0.05, 0.008, rng), 0.2, 0.35)]), 0.3)


def bar_close():
    """The item bar slides shut: the swish falling, the tick first."""
    rng = random.Random(22)
    return _finish(_mix(0.3, [(_knock(700.0, 0.05, 0.008, rng), 0.0, 0.3),
                              (_swish(0.24, 1600.0, 450.0, rng), 0.03, 0.7)]), 0.3)


def rattle():
    """A locked door tried: the handle rattles three times against the lock."""
    rng = random.Random(23)
    parts = []
    for k, t in enumerate((0.0, 0.09, 0.16, 0.27)):
        g = (1.0, 0.7, 0.85, 0.5)[k]
        parts.append((_click(rng, ((1900 + 150 * k, 18, 1.0), (3100, 22, 0.5))), t, 0.5 * g))
        parts.append((_knock(160.0 + 12 * k, 0.12, 0.03, rng), t + 0.002, 0.8 * g))
    return _finish(_room(_mix(0.5, parts), 0.4, 0.1), 0.5)


def keypad():
    """A keypad digit: a soft plastic click with a short tone behind it."""
    rng = random.Random(24)
    return _finish(_mix(0.12, [(_click(rng, ((2600, 12, 1.0),), 0.03, 0.0008), 0.0, 0.5),
                               (_tone(FS6, 0.1, 0.03), 0.004, 0.35)]), 0.12)


def code_right():
    """The right code: the lock's click, then two chimes rising to D."""
    rng = random.Random(25)
    return _finish(_room(_mix(0.7, [(_click(rng, ((2300, 25, 1.0), (3650, 30, 0.6))), 0.0, 0.5),
                                    (_chime(FS6, 0.5), 0.08, 0.55), (_chime(A6, 0.55), 0.17, 0.7)])), 0.7)


def code_wrong():
    """A wrong code: two dull low tones falling, like a buzzer muffled in wood."""
    def buzz(f, seconds):
        n = _n(seconds)
        x = synth.zeros(n)
        for k in (1, 3, 5, 7):
            synth.add_into(x, synth.sine(n, f * k), 0, 1.0 / k)
        x = synth.one_pole(x, 1400.0)
        return synth.times(x, synth.envelope(n, 0.006, seconds - 0.04, 0.04))
    return _finish(_room(_mix(0.42, [(buzz(233.08, 0.15), 0.0, 0.6), (buzz(174.61, 0.2), 0.18, 0.6)])), 0.42)


def key_turn():
    """A key turns in a keyhole: a short scrape and one firm click."""
    rng = random.Random(26)
    m = _n(0.08)
    scrape = synth.one_pole(synth.resonator(synth.noise(m, rng), 3000.0, 5.0), 6000.0)
    scrape = synth.times(scrape, synth.envelope(m, 0.015, 0.05, 0.03))
    return _finish(_room(_mix(0.36, [(scrape, 0.0, 0.25),
                                     (_click(rng, ((1750, 22, 1.0), (2900, 28, 0.8), (4700, 30, 0.3))), 0.09, 0.8),
                                     (_knock(150.0, 0.1, 0.02, rng), 0.092, 0.4)])), 0.36)


def combine():
    """Two things made one: a soft knock of the two, then a chord of two chimes."""
    rng = random.Random(27)
    return _finish(_room(_mix(0.75, [(_knock(420.0, 0.08, 0.015, rng), 0.0, 0.4),
                                     (_chime(D5, 0.6, 0.3), 0.06, 0.45), (_chime(A5, 0.6, 0.3), 0.06, 0.4),
                                     (_chime(FS6, 0.6, 0.25), 0.12, 0.35)])), 0.75)


def panel():
    """A question comes up: one low wooden tock and a quiet chime."""
    rng = random.Random(28)
    return _finish(_room(_mix(0.55, [(_knock(330.0, 0.1, 0.02, rng), 0.0, 0.45), (_chime(A5, 0.5, 0.2), 0.01, 0.45)])),
                   0.55)


def question():
    """The exit question: the same tock, with two chimes falling from A to D."""
    rng = random.Random(29)
    return _finish(_room(_mix(0.75, [(_knock(300.0, 0.1, 0.02, rng), 0.0, 0.45), (_chime(A5, 0.5, 0.25), 0.01, 0.5),
                                     (_chime(D5, 0.6, 0.3), 0.16, 0.55)])), 0.75)


def page():
    """A page of the diary turns: dry paper, a flutter and a soft fall."""
    rng = random.Random(30)
    n = _n(0.38)
    paper = synth.highpass(synth.noise(n, rng), 1800.0)
    flutter = [0.55 + 0.45 * math.sin(TAU * 38.0 * i / RATE) ** 2 for i in range(n)]
    shape = [math.sin(math.pi * min(1.0, i / n * 1.15)) ** 2 for i in range(n)]
    paper = synth.one_pole(synth.one_pole(synth.times(synth.times(paper, flutter), shape), 4500.0), 4500.0)
    return _finish(_mix(0.4, [(paper, 0.0, 0.55), (_swish(0.2, 900.0, 500.0, rng), 0.16, 0.25)]), 0.4)


# ---------------------------------------------------------------- the cutscenes


def throw():
    """The hook thrown up on its rope: a swish climbing, and the rope's hiss."""
    rng = random.Random(40)
    return _finish(_mix(0.6, [(_swish(0.5, 300.0, 2400.0, rng, q=3.0), 0.0, 0.7),
                              (synth.times(synth.one_pole(synth.highpass(synth.noise(_n(0.45), rng), 3000.0), 5000.0),
                                           synth.envelope(_n(0.45), 0.1, 0.25, 0.2)), 0.05, 0.12)]), 0.6)


def plane_fall():
    """The paper plane tears loose and falls: leaves and paper shaking, a flutter falling away."""
    rng = random.Random(41)
    n = _n(1.1)
    paper = synth.highpass(synth.noise(n, rng), 1500.0)
    flutter = [0.4 + 0.6 * abs(math.sin(TAU * (9.0 + 5.0 * i / n) * i / RATE)) for i in range(n)]
    env = synth.envelope(n, 0.01, 0.3, 0.8, 1.5)
    paper = synth.one_pole(synth.one_pole(synth.times(synth.times(paper, flutter), env), 4000.0), 4000.0)
    leaves = _swish(0.4, 2500.0, 1200.0, rng)
    return _finish(_room(_mix(1.2, [(leaves, 0.0, 0.5), (paper, 0.05, 0.5)]), 0.6, 0.1), 1.2)


def growl():
    """The dog growls: a low rough voice, trembling, through a throat."""
    rng = random.Random(42)
    n = _n(1.3)
    phase, src = 0.0, synth.zeros(n)
    for i in range(n):
        t = i / RATE
        f = 92.0 + 10.0 * math.sin(TAU * 0.8 * t) + 6.0 * math.sin(TAU * 23.0 * t)
        phase += f / RATE
        src[i] = 2.0 * (phase % 1.0) - 1.0
    rough = [0.6 + 0.4 * abs(math.sin(TAU * 27.0 * i / RATE + 0.7 * math.sin(TAU * 3.1 * i / RATE))) for i in range(n)]
    src = synth.plus(synth.times(src, rough), synth.scale(synth.noise(n, rng), 0.15))
    voice = synth.zeros(n)
    for f, q, g in ((420.0, 4.0, 1.0), (900.0, 6.0, 0.5), (2200.0, 8.0, 0.2)):
        voice = synth.plus(voice, synth.scale(synth.resonator(src, f, q), g))
    voice = synth.times(voice, synth.envelope(n, 0.15, 0.95, 0.35))
    return _finish(_room(_mix(1.3, [(voice, 0.0, 0.8)]), 0.5, 0.08), 1.3)


def chain():
    """The dog's chain: links clinking and dragging."""
    rng = random.Random(43)
    parts, t = [], 0.0
    while t < 0.75:
        f = rng.uniform(2600, 4200)
        parts.append((_click(rng, ((f, 30, 1.0), (f * 1.47, 35, 0.5)), 0.05, 0.0008), t, rng.uniform(0.25, 0.6)))
        t += rng.uniform(0.025, 0.09)
    return _finish(_room(_mix(0.9, parts), 0.4, 0.1), 0.9)


def door_break():
    """The front door broken down: a heavy blow, wood splitting, pieces falling."""
    rng = random.Random(44)
    parts = [(_thud(0.5, 70.0, rng, 0.12), 0.0, 0.9), (_knock(120.0, 0.3, 0.06, rng, 0.6), 0.0, 0.6)]
    t = 0.03
    while t < 0.5:
        crack = synth.times(synth.highpass(synth.noise(_n(0.04), rng), 1200.0), synth.exp_decay(_n(0.04), 0.006))
        parts.append((crack, t, rng.uniform(0.2, 0.45)))
        t += rng.uniform(0.02, 0.07)
    for t in (0.55, 0.68, 0.77):
        parts.append((_knock(rng.uniform(200, 320), 0.1, 0.02, rng), t, 0.3))
    return _finish(_room(_mix(1.0, parts), 0.8, 0.16), 1.0)


def eat():
    """The dog eats: three wet bites and chewing."""
    rng = random.Random(45)
    parts = []
    for t in (0.0, 0.32, 0.6, 0.82, 1.02):
        k = _n(0.12)
        bite = synth.resonator(synth.noise(k, rng), rng.uniform(500, 800), 2.5)
        bite = synth.times(bite, synth.envelope(k, 0.01, 0.04, 0.07))
        parts.append((bite, t, rng.uniform(0.45, 0.7)))
        parts.append((_knock(110.0, 0.08, 0.02, rng), t + 0.01, 0.3))
    return _finish(_room(_mix(1.25, parts), 0.4, 0.08), 1.25)


def dog_fall():
    """The drunk dog sways and drops to the floor: a soft body's thud and a sigh."""
    rng = random.Random(46)
    n = _n(0.6)
    sigh = synth.one_pole(synth.resonator(synth.noise(n, rng), 700.0, 2.0), 2000.0)
    sigh = synth.times(sigh, synth.envelope(n, 0.15, 0.2, 0.25))
    return _finish(_room(_mix(1.0, [(_thud(0.5, 60.0, rng, 0.1), 0.0, 0.9), (_thud(0.3, 80.0, rng, 0.05), 0.12, 0.4),
                                    (sigh, 0.3, 0.2)]), 0.6, 0.1), 1.0)


def slam():
    """The kitchen door slams: a hard blow of wood and the frame shaking."""
    rng = random.Random(47)
    return _finish(_room(_mix(0.8, [(_thud(0.4, 90.0, rng, 0.08, 0.3), 0.0, 0.9), (_knock(180.0, 0.25, 0.05, rng, 0.8), 0.0, 0.7),
                                    (_click(rng, ((1500, 15, 1.0), (2600, 20, 0.6))), 0.01, 0.35)]), 0.9, 0.18), 0.8)


def padlock():
    """A padlock snaps shut: the shackle's click and its weight swinging."""
    rng = random.Random(48)
    return _finish(_room(_mix(0.45, [(_click(rng, ((2800, 30, 1.0), (4300, 35, 0.6), (6100, 40, 0.3))), 0.0, 0.7),
                                     (_click(rng, ((2100, 25, 1.0), (3400, 30, 0.5))), 0.12, 0.4),
                                     (_knock(260.0, 0.08, 0.015, rng), 0.12, 0.25)])), 0.45)


def blow():
    """The blow of the attack: air cut short, and a dull hit."""
    rng = random.Random(49)
    return _finish(_room(_mix(0.7, [(_swish(0.16, 500.0, 2000.0, rng), 0.0, 0.5), (_thud(0.45, 75.0, rng, 0.1, 0.4), 0.15, 0.9)]),
                         0.5, 0.1), 0.7)


def ringing():
    """Ringing ears on waking: a high thin tone, beating, muffled room below it."""
    rng = random.Random(50)
    n = _n(3.0)
    tone = synth.plus(synth.sine(n, 3520.0), synth.scale(synth.sine(n, 3527.0), 0.8))
    tone = synth.times(tone, synth.envelope(n, 0.6, 1.6, 1.3))
    hum = synth.times(synth.one_pole(synth.noise(n, rng), 250.0), synth.envelope(n, 0.8, 1.6, 1.0))
    return _finish(_mix(3.0, [(tone, 0.0, 0.35), (hum, 0.0, 0.35)]), 3.0)


def water():
    """Water from the tap into a cup: a stream and bubbles, the pitch rising as it fills."""
    rng = random.Random(51)
    n = _n(2.2)
    stream = synth.one_pole(synth.one_pole(synth.highpass(synth.noise(n, rng), 500.0), 2200.0), 2200.0)
    stream = synth.times(stream, synth.envelope(n, 0.08, 1.9, 0.3))
    parts = [(stream, 0.0, 0.25)]
    t = 0.05
    while t < 2.0:
        f = rng.uniform(500, 900) * (1.0 + 0.6 * t / 2.0)
        k = _n(0.03)
        ph, b = 0.0, synth.zeros(k)
        for i in range(k):
            ph += TAU * f * (1.0 + 0.8 * i / k) / RATE
            b[i] = math.sin(ph) * math.exp(-i / (0.008 * RATE))
        parts.append((b, t, rng.uniform(0.1, 0.3)))
        t += rng.uniform(0.015, 0.05)
    return _finish(_room(_mix(2.3, parts), 0.4, 0.1), 2.3)


def mirror():
    """The mirror lifted from the wall: a heavy frame scraping up the stone, and a knock."""
    rng = random.Random(52)
    n = _n(1.1)
    scrape = synth.resonator(synth.noise(n, rng), 380.0, 3.0)
    scrape = synth.plus(scrape, synth.scale(synth.resonator(synth.noise(n, rng), 1400.0, 6.0), 0.4))
    grain = [0.5 + 0.5 * abs(math.sin(TAU * (15 + 8 * math.sin(TAU * 1.3 * i / RATE)) * i / RATE)) for i in range(n)]
    scrape = synth.times(synth.times(scrape, grain), synth.envelope(n, 0.2, 0.8, 0.25))
    return _finish(_room(_mix(1.4, [(scrape, 0.0, 0.6), (_knock(140.0, 0.2, 0.04, rng), 1.1, 0.6)]), 0.7, 0.14), 1.4)


def breath():
    """The old man's breath: a slow, rough breath in and out."""
    rng = random.Random(53)
    def one(seconds, f, rise):
        n = _n(seconds)
        x = synth.plus(synth.resonator(synth.noise(n, rng), f, 1.5), synth.scale(synth.resonator(synth.noise(n, rng), f * 2.6, 3.0), 0.4))
        return synth.times(synth.one_pole(x, 3000.0), synth.envelope(n, rise, seconds - 0.35, 0.35))
    return _finish(_mix(2.1, [(one(0.8, 900.0, 0.35), 0.0, 0.5), (one(1.0, 650.0, 0.15), 0.95, 0.6)]), 2.1)


def phone():
    """The old telephone: the dial runs back twice, then the line rings out once."""
    rng = random.Random(54)
    parts = []
    t = 0.0
    for digits in (4, 2):
        for k in range(digits):
            parts.append((_click(rng, ((1800, 20, 1.0), (3000, 25, 0.4)), 0.03, 0.0006), t + k * 0.1, 0.3))
        t += digits * 0.1 + 0.25
    n = _n(1.0)
    ring = synth.plus(synth.sine(n, 425.0), synth.scale(synth.sine(n, 850.0), 0.3))
    ring = synth.times(ring, synth.envelope(n, 0.02, 0.9, 0.08))
    parts.append((synth.one_pole(ring, 2000.0), t + 0.2, 0.35))
    return _finish(_mix(t + 1.3, parts), t + 1.3)


EFFECTS = {
    "pickup": pickup,
    "baropen": bar_open,
    "barclose": bar_close,
    "rattle": rattle,
    "keypad": keypad,
    "coderight": code_right,
    "codewrong": code_wrong,
    "keyturn": key_turn,
    "combine": combine,
    "panel": panel,
    "question": question,
    "page": page,
    "throw": throw,
    "planefall": plane_fall,
    "growl": growl,
    "chain": chain,
    "doorbreak": door_break,
    "eat": eat,
    "dogfall": dog_fall,
    "slam": slam,
    "padlock": padlock,
    "blow": blow,
    "ringing": ringing,
    "water": water,
    "mirror": mirror,
    "breath": breath,
    "phone": phone,
}
