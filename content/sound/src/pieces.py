"""The game's music and sounds, written as scores for synth.py.

Voices are written 'pitch:beats' (see synth.parse_voice); every loop is a
whole number of bars, and the last bar leads back into the first.
"""

import math
import random
from array import array

import synth
from effects import EFFECTS
from synth import RATE, TAU, Loop, freq, parse_voice

# The level of the short sounds, in dBFS: RMS at most, and peak.
EFFECT_RMS = -28.0
EFFECT_PEAK = -12.0


def _chords(loop, text, beat, gain, **pad_args):
    """A pad chord per token; gain is per note, so thicker chords sound fuller."""
    for t, notes, length in parse_voice(text, beat):
        sig = synth.pad([freq(note) for note in notes], length, **pad_args)
        loop.add(sig, t, gain=gain * len(notes) ** 0.5, rev=0.35)


# ------------------------------------------------------------------ title

def start_sound():
    """Title music: D minor at 60 to the minute, six bars (24 s). A music box
    over a slow pad; the bII chord in bar 5 gives the house its unease, and
    the A7 of bar 6 turns back to the first bar."""
    beat = 1.0
    loop = Loop(24 * beat)

    _chords(loop, """
        D3+A3+E4+F4:4
        Bb2+F3+A3+D4:4
        G2+D3+A3+Bb3:4
        F3+A3+C4+E4:4
        Eb3+G3+Bb3+D4:4
        A2+E3+G3+D4:2 A2+E3+G3+C#4:2
    """, beat, gain=0.16, attack=1.4, release=2.6)

    for t, notes, length in parse_voice("D2:4 Bb1:4 G1:4 F2:4 Eb2:4 A1:4", beat):
        loop.add(synth.bass(freq(notes[0]), length, release=1.2, tau=3.0), t, gain=0.30, rev=0.15)

    melody = """
        r:0.5 A4:0.5 D5:0.5 E5:0.5 F5:1.5 E5:0.5
        D5:1 A4:1 F4:0.5 A4:0.5 D5:1
        r:0.5 G4:0.5 A4:0.5 Bb4:0.5 D5:1.5 A4:0.5
        C5:1 E5:1 A4:2
        r:0.5 Bb4:0.5 D5:0.5 F5:0.5 G5:1 A5:1
        G5:1 E5:1 C#5:1.5 r:0.5
    """
    for i, (t, notes, length) in enumerate(parse_voice(melody, beat)):
        loop.add(synth.musicbox(freq(notes[0])), t, gain=0.42, pan=0.15 if i % 2 else -0.15, rev=0.5, echo=0.5)

    # A few distant bells an octave or two above, the house breathing.
    for t, note, g in ((4.0, "A5", 0.10), (10.0, "F5", 0.08), (16.5, "D6", 0.07), (21.0, "E6", 0.06)):
        loop.add(synth.fm_bell(freq(note), ratio=3.5, index=1.6, tau=2.0), t, gain=g, pan=-0.4, rev=0.8)

    left, right = loop.finish(reverb_seconds=3.2, reverb_mix=0.55, echo_delay=0.75 * beat, echo_feedback=0.38,
                              echo_mix=0.32)
    return synth.presence(left, 3000.0, 3.0), synth.presence(right, 3000.0, 3.0)


# ------------------------------------------------------------------ rooms

def _periodic(f, seconds):
    """The frequency nearest f that repeats a whole number of times in the loop."""
    return round(f * seconds) / seconds


def _wind(seconds, rng, level):
    """Air in an old house: noise through a slowly wandering band-pass, its
    loudness and colour both periodic in the loop."""
    n = int(round(seconds * RATE))
    prime = RATE  # one second of the loop's end primes the filter for its start
    raw = synth.noise(n, rng)
    src = raw[n - prime:] + raw
    out = array("d", src)
    y1 = y2 = 0.0
    step = 256
    for block in range(0, len(src), step):
        t = (block - prime) / RATE
        centre = 520.0 + 260.0 * math.sin(TAU * t / seconds) + 90.0 * math.sin(TAU * 3 * t / seconds + 1.0)
        q = 2.2
        r = math.exp(-math.pi * centre / (q * RATE))
        c1 = 2.0 * r * math.cos(TAU * centre / RATE)
        c2 = -r * r
        g = 1.0 - r
        for i in range(block, min(block + step, len(src))):
            y = g * src[i] + c1 * y1 + c2 * y2
            out[i] = y
            y2 = y1
            y1 = y
    out = out[prime:]
    swell = array("d", (0.55 + 0.45 * math.sin(TAU * 2 * i / n - 0.7) ** 2 for i in range(n)))
    out = synth.times(out, swell)
    return synth.scale(out, level / synth.peak(out))


def scene_sound_01():
    """Room music: a sparse, uneasy ambient loop on C (36 s). A low drone
    that never moves, four dark chords nine seconds each (the third a
    diminished chord, the fourth a G7 with a flat ninth that leans back),
    stray bells, two rising piano figures and the air of the house."""
    seconds = 36.0
    loop = Loop(seconds)
    n = loop.n
    rng = random.Random(7)

    # Drone: C2 and G2, each a slowly beating pair, breathing every 12 s.
    drone = synth.zeros(n)
    for f, g in ((freq("C2"), 1.0), (freq("G2"), 0.55), (freq("C3"), 0.25)):
        for detune in (-0.11, 0.11):
            drone = synth.plus(drone, synth.scale(synth.sine(n, _periodic(f + detune, seconds), rng.uniform(0, TAU)), g))
    breath = array("d", (0.75 + 0.25 * math.sin(TAU * 3 * i / n) for i in range(n)))
    drone = synth.times(drone, breath)
    loop.add(synth.scale(drone, 1.0 / synth.peak(drone)), 0.0, gain=0.20, rev=0.1)

    _chords(loop, """
        C3+G3+D4+Eb4:9
        Ab2+Eb3+G3+C4:9
        C3+F#3+A3+Eb4:9
        G2+F3+Ab3+B3+D4:9
    """, 1.0, gain=0.085, attack=3.0, release=3.5, partials=5, tilt=2.0)

    bells = ((1.5, "G5", 0.30), (5.0, "Eb5", 0.26), (7.5, "D6", 0.14), (11.0, "C5", 0.24),
             (13.5, "G5", 0.22), (16.0, "Eb6", 0.12), (19.5, "F#5", 0.26), (22.5, "A5", 0.20),
             (25.0, "Eb5", 0.22), (28.5, "B4", 0.26), (31.0, "D5", 0.20), (33.5, "Ab5", 0.18))
    for i, (t, note, g) in enumerate(bells):
        pan = (-0.5, 0.4, -0.1, 0.55, -0.35, 0.2)[i % 6]
        loop.add(synth.fm_bell(freq(note), ratio=3.5, index=1.4, tau=2.6, ring=7.0), t, gain=0.75 * g, pan=pan,
                 rev=0.7, echo=0.45)

    for t, note in ((19.0, "C4"), (19.8, "Eb4"), (20.6, "F#4"), (30.0, "B3"), (30.8, "D4"), (31.6, "Ab4")):
        loop.add(synth.epiano(freq(note), 1.6, release=1.0), t, gain=0.20, pan=-0.2, rev=0.6)

    loop.add(_wind(seconds, rng, 1.0), 0.0, gain=0.055, pan=0.0, rev=0.3)

    return loop.finish(reverb_seconds=4.5, reverb_mix=0.6, echo_delay=0.9, echo_feedback=0.45, echo_mix=0.35,
                       damp=0.45)


# ------------------------------------------------------------------ credits

def ending_sound():
    """Credits: the title's D minor come home to D major, 64 to the minute,
    eight bars (30 s). A bass that walks down, a warm pad, an electric piano
    rocking in quavers and a flute that sings over it; the A7 of the last bar
    resolves onto the first."""
    beat = 60.0 / 64.0
    loop = Loop(32 * beat)

    _chords(loop, """
        D3+A3+D4+F#4:4
        C#3+A3+C#4+E4:4
        B2+F#3+A3+D4:4
        G2+D3+F#3+B3:4
        F#2+D3+A3+D4:4
        E2+D3+G3+B3:4
        A2+D3+E3+A3:4
        A2+E3+G3+C#4:4
    """, beat, gain=0.12, attack=0.9, release=2.0, tilt=1.8)

    for t, notes, length in parse_voice("D2:4 C#2:4 B1:4 G1:4 F#1:4 E1:4 A1:4 A1:4", beat):
        loop.add(synth.bass(freq(notes[0]), length - 0.1, release=0.6, tau=2.2), t, gain=0.34, rev=0.1)

    arps = ["D3 A3 D4 F#4", "C#3 A3 C#4 E4", "B2 F#3 B3 D4", "G2 D3 B3 F#4",
            "F#2 D3 F#3 A3", "E2 B2 D3 G3", "A2 E3 A3 D4", "A2 E3 G3 C#4"]
    order = (0, 1, 2, 3, 2, 3, 1, 2)
    for bar, chord in enumerate(arps):
        notes = chord.split()
        for k, idx in enumerate(order):
            t = (bar * 4 + k * 0.5) * beat
            accent = 1.0 if k % 2 == 0 else 0.8
            loop.add(synth.epiano(freq(notes[idx]), 0.5 * beat, release=0.5), t, gain=0.11 * accent,
                     pan=-0.3 + 0.2 * (idx / 3.0), rev=0.4)

    melody = """
        F#5:2 E5:1 D5:1
        E5:3 A4:1
        D5:2 C#5:1 B4:1
        D5:1.5 C#5:0.5 B4:2
        A4:2 D5:1 F#5:1
        G5:2 F#5:1 E5:1
        D5:1 E5:1 A5:2
        G5:1.5 F#5:0.5 E5:2
    """
    for t, notes, length in parse_voice(melody, beat):
        loop.add(synth.flute(freq(notes[0]), length * 0.92), t, gain=0.26, pan=0.1, rev=0.45, echo=0.25)

    # A music box an octave above the flute: on the downbeats at first, then on every longer note.
    for t, notes, length in parse_voice(melody, beat):
        if (t >= 16 * beat and length >= 1.0) or abs(t / (4 * beat) - round(t / (4 * beat))) < 1e-6:
            loop.add(synth.musicbox(freq(notes[0]) * 2.0), t, gain=0.10 if t >= 16 * beat else 0.07, pan=-0.35,
                     rev=0.6)

    left, right = loop.finish(reverb_seconds=2.8, reverb_mix=0.45, echo_delay=0.75 * beat, echo_feedback=0.3,
                              echo_mix=0.25)
    return synth.presence(left, 2500.0, 7.0), synth.presence(right, 2500.0, 7.0)


# ------------------------------------------------------------------ the door

def open_door():
    """A key turns in an old lock (a scrape, two clicks) and the door swings
    on a dry hinge. Mono, about 1.3 s, not a loop."""
    rng = random.Random(11)
    n = int(1.35 * RATE)
    out = synth.zeros(n)

    # The key: a short metallic scrape.
    m = int(0.11 * RATE)
    scrape = synth.one_pole(synth.resonator(synth.noise(m, rng), 3300.0, 5.0), 6000.0)
    scrape = synth.times(scrape, synth.envelope(m, 0.02, 0.06, 0.05))
    synth.add_into(out, scrape, 0, 0.22 / synth.peak(scrape))

    # Two clicks of the bolt: a burst of noise ringing in small metal modes, and a knock of wood.
    def click(strength, modes, knock):
        k = int(0.09 * RATE)
        burst = synth.times(synth.noise(k, rng), synth.exp_decay(k, 0.0015))
        ring = synth.zeros(k)
        for f, q, g in modes:
            ring = synth.plus(ring, synth.scale(synth.resonator(burst, f, q), g))
        wood = synth.times(synth.sine(k, knock), synth.exp_decay(k, 0.012))
        sig = synth.plus(synth.scale(ring, 1.0 / synth.peak(ring)), synth.scale(wood, 0.5))
        sig = synth.plus(sig, synth.scale(burst, 0.25))
        return synth.scale(sig, strength / synth.peak(sig))

    synth.add_into(out, click(0.55, ((2300, 25, 1.0), (3650, 30, 0.7), (5400, 35, 0.4)), 190.0), int(0.17 * RATE))
    synth.add_into(out, click(0.85, ((1750, 22, 1.0), (2900, 28, 0.8), (4700, 30, 0.35)), 140.0), int(0.30 * RATE))

    # The creak: a dry hinge sticking and slipping. Slow, the slips are
    # single ticks; quicker, they run together into a squeak; then the door
    # slows and the ticks come back. Each slip rings in the wood of the door.
    start, length = 0.44, 0.86
    c = int(length * RATE)
    jolts = synth.zeros(c)
    t = 0.0
    while t < length:
        x = t / length
        rate = (14.0 + 210.0 * math.sin(math.pi * x ** 0.75) ** 2) * (1.0 + 0.18 * math.sin(TAU * 3.2 * t))
        i = int(t * RATE)
        amp = math.sin(math.pi * x) ** 0.6 * rng.uniform(0.75, 1.0) * (14.0 / rate) ** 0.35
        if i + 1 < c:
            jolts[i] += amp
            jolts[i + 1] -= 0.5 * amp
        t += (1.0 / rate) * rng.uniform(0.93, 1.07)
    creak = synth.zeros(c)
    for f, q, g in ((640.0, 10.0, 1.0), (1240.0, 12.0, 0.7), (2300.0, 14.0, 0.35), (230.0, 5.0, 0.6)):
        creak = synth.plus(creak, synth.scale(synth.resonator(jolts, f, q), g))
    creak = synth.one_pole(creak, 4500.0)
    creak = synth.times(creak, synth.envelope(c, 0.03, length - 0.25, 0.25))
    synth.add_into(out, creak, int(start * RATE), 0.75 / synth.peak(creak))

    # No offset (the jolts push one way), a little room around it, and silence at the very end.
    out = synth.highpass(out, 40.0)
    rl, rr = synth.reverb(out, seconds=0.9, damp=0.5, predelay=0.01, circular=False)
    wet = synth.scale(synth.plus(rl, rr), 0.5)
    synth.add_into(out, wet, 0, 0.18)
    return [synth.times(out, synth.envelope(n, 0.0001, n / RATE - 0.12, 0.12))]


# name: (how to make it, channels, RMS level in dBFS or None for peak level).
# The room music sits lowest: it plays under everything, for a long time.
PIECES = {
    "StartSound": (start_sound, 2, -18.0),
    "SceneSound01": (scene_sound_01, 2, -20.0),
    "EndingSound": (ending_sound, 2, -18.0),
    "opendoor": (open_door, 1, EFFECT_RMS),
}
PIECES.update({name: (make, 1, EFFECT_RMS) for name, make in EFFECTS.items()})
PIECES["ringing"] = (EFFECTS["ringing"], 1, EFFECT_RMS - 5.0)  # a high tone: quieter still
# The highest peak of each piece in dBFS (the music's: PEAK_DB of render.py). The short sounds
# stay well under the music, peak and RMS: they come on top of it.
PEAKS = {name: EFFECT_PEAK for name in ["opendoor", *EFFECTS]}
LOOPS = {"StartSound", "SceneSound01", "EndingSound"}
# Bar lengths in seconds, for checking that the loop's seam behaves like a bar line.
BARS = {"StartSound": 4.0, "SceneSound01": 9.0, "EndingSound": 4 * 60.0 / 64.0}
