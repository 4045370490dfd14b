"""A small synthesiser in plain Python (standard library only).

Signals are array('d') of floats at RATE samples a second. Work is done with
map() over whole arrays wherever possible, so the inner loops run in C; only
filters whose next sample needs the previous one loop in Python.

Music is mixed into a Loop: a circular stereo buffer. A note that rings past
the end of the loop goes on at its start, and the effects (echo, reverb) are
run on the loop as if it had always been playing, so the last sample of the
loop flows into the first one without a seam.
"""

import math
import random
from array import array
from itertools import accumulate, repeat
from operator import add, mul

RATE = 44100
TAU = 2.0 * math.pi

NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def freq(note):
    """'A4' -> 440.0; accepts sharps and flats: 'F#3', 'Bb2'."""
    name = note[0].upper()
    rest = note[1:]
    semitone = NOTE_INDEX[name]
    while rest and rest[0] in "#b":
        semitone += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    octave = int(rest)
    midi = 12 * (octave + 1) + semitone
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def parse_voice(text, beat=1.0):
    """A voice written as tokens 'pitch:beats', one after another.

    'A4:1 D5:0.5 r:1.5 D3+A3+F4:4' -> [(start_beat, ['A4'], beats), ...];
    'r' is a rest, '+' joins the notes of a chord. Returns start and length in
    beats multiplied by `beat`.
    """
    events = []
    t = 0.0
    for token in text.split():
        pitch, _, length = token.partition(":")
        length = float(length) if length else 1.0
        if pitch != "r":
            events.append((t * beat, pitch.split("+"), length * beat))
        t += length
    return events


# ---------------------------------------------------------------- signals

def zeros(n):
    return array("d", bytes(8 * n))


def sine(n, f, phase=0.0, rate=RATE):
    w = TAU * f / rate
    if phase:
        return array("d", map(math.sin, map(add, map(mul, range(n), repeat(w)), repeat(phase))))
    return array("d", map(math.sin, map(mul, range(n), repeat(w))))


def scale(x, g):
    return array("d", map(mul, x, repeat(g)))


def times(x, y):
    return array("d", map(mul, x, y))


def plus(x, y):
    return array("d", map(add, x, y))


def add_into(dst, src, at=0, gain=1.0):
    """dst[at:at+len(src)] += gain * src, cut at the end of dst."""
    end = min(len(dst), at + len(src))
    if end <= at:
        return
    part = src[: end - at] if end - at < len(src) else src
    if gain != 1.0:
        part = map(mul, part, repeat(gain))
    dst[at:end] = array("d", map(add, dst[at:end], part))


def peak(x):
    return max(max(x), -min(x)) if len(x) else 0.0


def exp_decay(n, tau):
    """exp(-t / tau) over n samples."""
    k = -1.0 / (tau * RATE)
    return array("d", map(math.exp, map(mul, range(n), repeat(k))))


def envelope(n, attack, hold, release, curve=1.0):
    """Rises over `attack` s (raised cosine), stays at 1 until `hold` s, then
    falls over `release` s; zero afterwards. `curve` > 1 makes the release
    fall faster at first."""
    a = max(1, int(attack * RATE))
    h = max(a, int(hold * RATE))
    r = max(1, int(release * RATE))
    env = array("d", [1.0]) * n
    for i in range(min(a, n)):
        env[i] = 0.5 - 0.5 * math.cos(math.pi * i / a)
    for i in range(h, min(h + r, n)):
        env[i] = (0.5 + 0.5 * math.cos(math.pi * (i - h) / r)) ** curve
    if h + r < n:
        env[h + r:] = zeros(n - h - r)
    return env


def one_pole(x, cutoff):
    """A one-pole low-pass."""
    a = math.exp(-TAU * cutoff / RATE)
    b = 1.0 - a
    return array("d", accumulate(map(mul, x, repeat(b)), lambda y, v: a * y + v))


def highpass(x, cutoff):
    """A one-pole high-pass: what the one-pole low-pass takes away."""
    return array("d", map(lambda a, b: a - b, x, one_pole(x, cutoff)))


def resonator(x, f, q, gain=1.0):
    """A two-pole band-pass (constant peak gain) at f with quality q."""
    r = math.exp(-math.pi * f / (q * RATE))
    c1 = 2.0 * r * math.cos(TAU * f / RATE)
    c2 = -r * r
    g = (1.0 - r) * gain
    y1 = y2 = 0.0
    out = array("d", x)
    for i, v in enumerate(x):
        y = g * v + c1 * y1 + c2 * y2
        out[i] = y
        y2 = y1
        y1 = y
    return out


def noise(n, rng):
    return array("d", [rng.uniform(-1.0, 1.0) for _ in range(n)])


# ---------------------------------------------------------------- instruments
# Each returns a mono signal (or a left/right pair) with a peak near 1.

_cache = {}


def _cached(key, make):
    if key not in _cache:
        _cache[key] = make()
    return _cache[key]


def upsample2(x):
    """Doubles the rate by linear interpolation."""
    y = zeros(2 * len(x))
    y[0::2] = x
    y[1::2] = array("d", map(mul, map(add, x, x[1:] + array("d", [x[-1] if len(x) else 0.0])), repeat(0.5)))
    return y


def pad(notes, dur, attack=1.6, release=2.5, partials=6, tilt=1.7, detune=7.0, seed=1):
    """A soft string pad playing a chord: for each note two slightly detuned
    sets of harmonics, one per side. Its partials stay below 7 kHz, so it is
    worked out at half the rate and interpolated up. Returns (left, right)."""
    def make():
        rng = random.Random(seed)
        half = RATE // 2
        n = int((dur + release) * half)
        sides = []
        for side in (-1.0, 1.0):
            acc = zeros(n)
            for f in notes:
                fs = f * 2.0 ** (side * detune / 1200.0)
                for k in range(1, partials + 1):
                    if k * fs > 7000:
                        break
                    acc = array("d", map(add, acc, map(mul, sine(n, k * fs, rng.uniform(0, TAU), half),
                                                       repeat(1.0 / k ** tilt))))
            sides.append(acc)
        env = envelope(2 * n, attack, dur, release)
        sides = [times(upsample2(x), env) for x in sides]
        g = 1.0 / max(peak(sides[0]), peak(sides[1]), 1e-9)
        return scale(sides[0], g), scale(sides[1], g)
    return _cached(("pad", tuple(notes), dur, attack, release, partials, tilt, detune, seed), make)


def musicbox(f, ring=4.0):
    """A struck metal bar: the inharmonic modes of a bar, the higher ones dying first."""
    def make():
        n = int(ring * RATE)
        brighten = (440.0 / f) ** 0.35
        out = zeros(n)
        for ratio, amp, tau in ((1.0, 1.0, 1.9), (2.756, 0.32, 0.55), (5.404, 0.11, 0.22), (8.933, 0.04, 0.1)):
            if ratio * f > 15000:
                continue
            out = plus(out, times(sine(n, ratio * f), scale(exp_decay(n, tau * brighten), amp)))
        out = times(out, envelope(n, 0.002, ring - 0.4, 0.4))
        return scale(out, 1.0 / peak(out))
    return _cached(("musicbox", f, ring), make)


def fm_bell(f, ratio=3.5, index=2.5, tau=2.4, ring=6.0):
    """An FM bell: the brightness fades faster than the tone."""
    def make():
        n = int(ring * RATE)
        mod = times(sine(n, f * ratio), scale(exp_decay(n, tau * 0.35), index))
        w = TAU * f / RATE
        tone = array("d", map(math.sin, map(add, map(mul, range(n), repeat(w)), mod)))
        out = times(tone, times(exp_decay(n, tau), envelope(n, 0.004, ring - 0.8, 0.8)))
        return scale(out, 1.0 / peak(out))
    return _cached(("bell", f, ratio, index, tau, ring), make)


def epiano(f, dur, release=0.6):
    """A soft electric piano: FM at 1:1 whose bite fades in a quarter second."""
    def make():
        n = int((dur + release) * RATE)
        mod = times(sine(n, f), plus(scale(exp_decay(n, 0.22), 1.6), array("d", [0.25]) * n))
        w = TAU * f / RATE
        tone = array("d", map(math.sin, map(add, map(mul, range(n), repeat(w)), mod)))
        body = plus(tone, scale(sine(n, 2.0 * f), 0.12))
        if 4.0 * f < 12000:  # the tine's bright edge, gone in a moment
            body = plus(body, times(sine(n, 4.0 * f), scale(exp_decay(n, 0.12), 0.18)))
        amp = times(exp_decay(n, 1.4 * (261.6 / f) ** 0.3), envelope(n, 0.003, dur, release))
        out = times(body, amp)
        return scale(out, 1.0 / peak(out))
    return _cached(("epiano", f, dur, release), make)


def flute(f, dur, attack=0.14, release=0.45):
    """A breathy sine lead with a vibrato that grows in after the attack."""
    def make():
        n = int((dur + release) * RATE)
        w = TAU * f / RATE
        vib_rate = 4.8
        depth = 0.0035 * f / vib_rate  # 0.35 % of the pitch, as a phase swing
        wait = min(n, int(0.25 * RATE))
        grow = zeros(wait) + envelope(n - wait, 0.5, n, 0.01)  # no vibrato until 0.25 s, full at 0.75 s
        vib = times(sine(n, vib_rate), scale(grow, TAU * depth))
        phase = array("d", map(add, map(mul, range(n), repeat(w)), vib))
        tone = array("d", map(math.sin, phase))
        second = array("d", map(math.sin, map(mul, phase, repeat(2.0))))
        third = array("d", map(math.sin, map(mul, phase, repeat(3.0))))
        fourth = array("d", map(math.sin, map(mul, phase, repeat(4.0))))
        body = plus(tone, plus(scale(second, 0.22), plus(scale(third, 0.07), scale(fourth, 0.03))))
        body = scale(body, 1.0 / peak(body))
        # Breath: noise around the second harmonic, strongest as the note starts.
        rng = random.Random(int(f * 100))
        breath = resonator(noise(n, rng), min(2.0 * f, 6000.0), 3.0)
        breath = times(breath, plus(scale(exp_decay(n, 0.12), 0.8), array("d", [0.2]) * n))
        body = plus(body, scale(breath, 0.05 / max(peak(breath), 1e-9)))
        out = times(body, envelope(n, attack, dur, release))
        return scale(out, 1.0 / peak(out))
    return _cached(("flute", f, dur, attack, release), make)


def bass(f, dur, release=0.5, tau=2.5):
    """A round bass: a sine with a little of its second and third harmonics."""
    def make():
        n = int((dur + release) * RATE)
        body = plus(sine(n, f), plus(scale(sine(n, 2 * f), 0.28), scale(sine(n, 3 * f), 0.07)))
        amp = times(exp_decay(n, tau), envelope(n, 0.02, dur, release))
        out = times(body, amp)
        return scale(out, 1.0 / peak(out))
    return _cached(("bass", f, dur, release, tau), make)


# ---------------------------------------------------------------- effects
# The effects are linear and time-invariant; run on a loop they are primed
# with the loop itself, so their state at the start is what the end leaves.

def _circular(effect, x, prime):
    prime = min(prime, len(x))
    y = effect(x[len(x) - prime:] + x)
    return y[prime:]


def _feedback_comb(x, delay, g, damp):
    """y[n] = x[n] + g * ((1 - damp) * y[n - D] + damp * y[n - D - 1]).

    Computed a block of D samples at a time: every sample a block needs from
    the past lies in an earlier block."""
    y = array("d", x)
    a, b = g * (1.0 - damp), g * damp
    s, n = delay + 1, len(x)
    while s < n:
        e = min(s + delay, n)
        fb = map(add, map(mul, y[s - delay:e - delay], repeat(a)), map(mul, y[s - delay - 1:e - delay - 1], repeat(b)))
        y[s:e] = array("d", map(add, y[s:e], fb))
        s = e
    return y


def _allpass(x, delay, g):
    """y[n] = -g x[n] + x[n - D] + g y[n - D], a block of D samples at a time."""
    y = scale(x, -g)
    s, n = delay, len(x)
    while s < n:
        e = min(s + delay, n)
        back = map(add, x[s - delay:e - delay], map(mul, y[s - delay:e - delay], repeat(g)))
        y[s:e] = array("d", map(add, y[s:e], back))
        s = e
    return y


def _delayed(x, d):
    return zeros(d) + x[: len(x) - d] if d > 0 else array("d", x)


_COMBS = (1557, 1617, 1491, 1422, 1277, 1356, 1188, 1116)
_ALLPASSES = (556, 441, 341, 225)


def reverb(send, seconds=3.0, damp=0.35, predelay=0.02, spread=23, circular=True):
    """A Schroeder-Moorer hall: parallel damped combs, then all-passes; one
    network per side with slightly different lengths. Returns (left, right)."""
    def network(x, offset):
        acc = zeros(len(x))
        for d in _COMBS:
            d += offset
            g = 10.0 ** (-3.0 * d / (seconds * RATE))
            acc = plus(acc, _feedback_comb(x, d, g, damp))
        acc = scale(acc, 1.0 / len(_COMBS))
        for d in _ALLPASSES:
            acc = _allpass(acc, d + offset, 0.5)
        return _delayed(acc, int(predelay * RATE))

    prime = int((seconds * 2.5 + 1.0) * RATE)
    if circular:
        return _circular(lambda v: network(v, 0), send, prime), _circular(lambda v: network(v, spread), send, prime)
    pad_tail = zeros(prime)
    return network(send + pad_tail, 0), network(send + pad_tail, spread)


def echo(send, delay, feedback=0.4, tone=3500.0, circular=True):
    """A ping-pong echo: taps at D, 3D, 5D... on the left and 2D, 4D... on the
    right, each pair `feedback` quieter than the last. Returns (left, right)."""
    d = int(delay * RATE)

    def train(x, first):
        y = _feedback_comb(_delayed(x, first), 2 * d, feedback, 0.0)
        return one_pole(y, tone)

    prime = int(2 * d * math.log(1e-4) / math.log(feedback)) if feedback > 0 else 2 * d
    if circular:
        return _circular(lambda v: train(v, d), send, prime), _circular(lambda v: train(v, 2 * d), send, prime)
    tail = zeros(prime)
    return train(send + tail, d), train(send + tail, 2 * d)


def presence(x, cutoff, gain_db, circular=True):
    """A gentle high shelf: adds back what lies above `cutoff`, `gain_db` louder."""
    g = 10.0 ** (gain_db / 20.0) - 1.0
    low = _circular(lambda v: one_pole(v, cutoff), x, 2048) if circular else one_pole(x, cutoff)
    return array("d", map(add, x, map(mul, map(lambda a, b: a - b, x, low), repeat(g))))


# ---------------------------------------------------------------- mixing

def pan_gains(pan):
    """Equal-power pan: -1 left, 0 centre, 1 right."""
    a = (pan + 1.0) * math.pi / 4.0
    return math.cos(a), math.sin(a)


class Loop:
    """A circular stereo mix with a reverb send and an echo send."""

    def __init__(self, seconds):
        self.n = int(round(seconds * RATE))
        self.left = zeros(self.n)
        self.right = zeros(self.n)
        self.rev = zeros(self.n)
        self.echo = zeros(self.n)

    def _wrap_add(self, dst, sig, at, gain):
        at %= self.n
        pos = 0
        while pos < len(sig):
            take = min(len(sig) - pos, self.n - at)
            add_into(dst, sig[pos:pos + take], at, gain)
            pos += take
            at = 0

    def add(self, sig, t, gain=1.0, pan=0.0, rev=0.0, echo=0.0):
        """Adds a mono signal (or a (left, right) pair) starting at t seconds."""
        at = int(round(t * RATE))
        if isinstance(sig, tuple):
            left, right = sig
            gl = gr = gain
            mono = None
        else:
            left = right = mono = sig
            gl, gr = pan_gains(pan)
            gl, gr = gl * gain, gr * gain
        self._wrap_add(self.left, left, at, gl)
        self._wrap_add(self.right, right, at, gr)
        for bus, amount in ((self.rev, rev), (self.echo, echo)):
            if amount > 0:
                if mono is not None:
                    self._wrap_add(bus, mono, at, gain * amount)
                else:
                    self._wrap_add(bus, left, at, gain * amount * 0.5)
                    self._wrap_add(bus, right, at, gain * amount * 0.5)

    def finish(self, reverb_seconds=3.0, reverb_mix=0.5, echo_delay=0.5, echo_feedback=0.4, echo_mix=0.4,
               echo_to_reverb=0.5, damp=0.35):
        """Runs the effects around the loop and returns (left, right)."""
        left, right = array("d", self.left), array("d", self.right)
        if peak(self.echo) > 0:
            el, er = echo(self.echo, echo_delay, echo_feedback)
            add_into(left, el, 0, echo_mix)
            add_into(right, er, 0, echo_mix)
            add_into(self.rev, plus(el, er), 0, 0.5 * echo_to_reverb)
        if peak(self.rev) > 0:
            rl, rr = reverb(self.rev, reverb_seconds, damp)
            # The two networks colour sparse, tonal music differently; keep the room centred.
            a, b = rms(rl), rms(rr)
            if a > 0 and b > 0:
                mean = 0.5 * (a + b)
                rl, rr = scale(rl, mean / a), scale(rr, mean / b)
            add_into(left, rl, 0, reverb_mix)
            add_into(right, rr, 0, reverb_mix)
        return left, right


def rms(x):
    return math.sqrt(sum(map(mul, x, x)) / len(x)) if len(x) else 0.0


def normalise(channels, rms_db=None, peak_db=-3.0):
    """Balances a stereo pair, then scales to the RMS level asked for (all
    channels together), or to the peak level when none is asked for; the peak
    never goes above peak_db."""
    if len(channels) == 2:
        # Balance: both sides equally loud, however the reverb coloured each.
        a, b = rms(channels[0]), rms(channels[1])
        if a > 0 and b > 0:
            mean = math.sqrt(a * b)
            channels = [scale(channels[0], mean / a), scale(channels[1], mean / b)]
    top = max(peak(c) for c in channels)
    if top <= 0:
        return channels
    g = 10.0 ** (peak_db / 20.0) / top
    if rms_db is not None:
        level = math.sqrt(sum(rms(c) ** 2 for c in channels) / len(channels))
        g = min(g, 10.0 ** (rms_db / 20.0) / level)
    return [scale(c, g) for c in channels]
