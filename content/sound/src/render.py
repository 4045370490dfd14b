#!/usr/bin/env python3
"""Renders the game's music and sounds into content/sound/<name>.ogg.

    python3 content/sound/src/render.py            render everything, then check
    python3 content/sound/src/render.py opendoor   render one piece
    python3 content/sound/src/render.py --check    only check the committed files

Needs Python 3 (standard library only) and oggenc (vorbis-tools); the check
needs sox. See README.md beside this file.
"""

import concurrent.futures
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import wave
import zlib
from array import array

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import synth  # noqa: E402
from pieces import BARS, LOOPS, PEAKS, PIECES  # noqa: E402

OUT_DIR = os.path.normpath(os.path.join(HERE, ".."))
QUALITY = "3"
PEAK_DB = -3.0


def write_wav(path, channels):
    """16-bit PCM with a light triangular dither (seeded: renders are repeatable)."""
    rng = random.Random(5)
    n = len(channels[0])
    frames = array("h", bytes(2 * n * len(channels)))
    for c, data in enumerate(channels):
        k = c
        for v in data:
            s = int(round(v * 32767.0 + rng.random() - rng.random()))
            frames[k] = 32767 if s > 32767 else (-32768 if s < -32768 else s)
            k += len(channels)
    if sys.byteorder != "little":
        frames.byteswap()
    with wave.open(path, "wb") as w:
        w.setnchannels(len(channels))
        w.setsampwidth(2)
        w.setframerate(synth.RATE)
        w.writeframes(frames.tobytes())


def render(name):
    make, _, level = PIECES[name]
    began = time.time()
    channels = synth.normalise(list(make()), level, PEAKS.get(name, PEAK_DB))
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, name + ".wav")
        write_wav(wav, channels)
        ogg = os.path.join(OUT_DIR, name + ".ogg")
        serial = str(zlib.crc32(name.encode()) & 0x7FFFFFFF)  # a fixed stream serial: the same score, the same bytes
        subprocess.run(["oggenc", "-Q", "-q", QUALITY, "-s", serial, "-o", ogg, wav], check=True)
    return (f"{name}: {len(channels[0]) / synth.RATE:.2f} s, {len(channels)} channel(s), "
            f"rendered in {time.time() - began:.0f} s")


def decode(path):
    """The OGG as interleaved 16-bit samples, through sox; returns (samples, channels, rate)."""
    info = subprocess.run(["soxi", path], capture_output=True, text=True, check=True).stdout
    chans = int(next(l for l in info.splitlines() if l.startswith("Channels")).split(":")[1])
    rate = int(next(l for l in info.splitlines() if l.startswith("Sample Rate")).split(":")[1])
    raw = subprocess.run(["sox", path, "-t", "raw", "-e", "signed", "-b", "16", "-"], capture_output=True,
                         check=True).stdout
    samples = array("h")
    samples.frombytes(raw)
    if sys.byteorder != "little":
        samples.byteswap()
    return samples, chans, rate


def db(v):
    return 20.0 * math.log10(v) if v > 0 else -200.0


def check(name):
    """Prints peak, RMS and length, and for loops how the end meets the start."""
    path = os.path.join(OUT_DIR, name + ".ogg")
    samples, chans, rate = decode(path)
    frames = len(samples) // chans
    full = 32768.0
    top = max(max(samples), -min(samples)) / full
    rms = math.sqrt(sum(s * s for s in samples) / len(samples)) / full
    line = f"{name}: {frames / rate:.3f} s, {chans} ch, {rate} Hz, peak {db(top):.1f} dBFS, RMS {db(rms):.1f} dBFS, " \
           f"{os.path.getsize(path) // 1024} KiB"
    ok = top < 10 ** (-1.0 / 20.0)
    if name in LOOPS:
        # The step from the last frame to the first, against the steps inside the music.
        steps = sorted(abs(samples[i + chans] - samples[i]) for i in range(0, len(samples) - chans, 7))
        typical = steps[int(len(steps) * 0.999)]
        seam = max(abs(samples[c] - samples[len(samples) - chans + c]) for c in range(chans))
        win = int(0.05 * rate) * chans

        def window_rms(part):
            return math.sqrt(sum(s * s for s in part) / len(part)) / full

        # Loudness across the seam, against loudness across the other bar lines: the
        # seam is the bar line from the last bar to the first and should sound like one.
        bar = BARS[name]
        lines = [int(round(k * bar * rate)) * chans for k in range(1, int(round(frames / rate / bar)))]
        usual = max(abs(db(window_rms(samples[p - win:p])) - db(window_rms(samples[p:p + win]))) for p in lines)
        end, start = window_rms(samples[-win:]), window_rms(samples[:win])
        line += (f"; seam step {seam} (99.9% of steps <= {typical}), last/first 50 ms RMS "
                 f"{db(end):.1f}/{db(start):.1f} dBFS (other bar lines change by up to {usual:.1f} dB)")
        ok = ok and seam <= typical and abs(db(end) - db(start)) <= max(usual, 1.0)
    print(line + ("" if ok else "  <-- CHECK"))
    return ok


def main(args):
    only_check = "--check" in args
    names = [a for a in args if not a.startswith("--")] or list(PIECES)
    unknown = [n for n in names if n not in PIECES]
    if unknown:
        sys.exit(f"unknown piece(s): {', '.join(unknown)}; known: {', '.join(PIECES)}")
    if not only_check:
        if not shutil.which("oggenc"):
            sys.exit("oggenc is missing: apt-get install vorbis-tools")
        # One process per piece: they are independent, and each takes a minute or two.
        with concurrent.futures.ProcessPoolExecutor(max_workers=len(names)) as pool:
            for done in pool.map(render, names):
                print(done)
    if shutil.which("sox"):
        results = [check(name) for name in names]
        if not all(results):
            sys.exit(1)
    else:
        print("sox is missing (apt-get install sox libsox-fmt-all): no check")


if __name__ == "__main__":
    main(sys.argv[1:])
