#!/usr/bin/env python3
"""The window playthrough's figures from its frame log and memory log (see
bench/playthrough-vs-yardstick.sh): peak memory, processor time per frame interval for each
kind of screen and each cutscene, and the frames over two intervals per change of screen,
counted from the tap that asked for it.

    playthrough_report.py FRAME_LOG MEMORY_LOG SDL_ROOM_MS_PER_FRAME [SDL_FLOOR_MS_PER_FRAME]
"""
import sys

LETTER = "IntroductionMovie"


def phase_of(scene, changing, movie):
    if scene == "LoadScene":
        return "the loader"
    if scene == "StartScene":
        return "the title"
    if scene == LETTER:
        return "the letter"
    if movie:
        return "cutscene " + scene
    return "room changes" if changing else "rooms at rest"


def main():
    frames_path, memory_path, yard = sys.argv[1], sys.argv[2], float(sys.argv[3])
    floor = float(sys.argv[4]) if len(sys.argv) > 4 else None
    interval = 1000 / 24
    records = []  # (kind, wall, cpu, base, scene, changing, movie)
    for line in open(frames_path):
        f = line.split()
        if not f:
            continue
        if f[0] == "R":
            interval = float(f[1])
        elif f[0] == "F" and len(f) == 7:
            records.append(("F", float(f[1]), float(f[2]), float(f[3]), f[4], f[5] == "1", f[6] == "1"))
        elif f[0] == "L" and len(f) == 6:
            records.append(("L", float(f[1]), float(f[2]), -1, f[3], f[4] == "1", f[5] == "1"))
        elif f[0] == "T" and len(f) == 3:
            records.append(("T", float(f[1]), float(f[2]), -1, None, None, None))
    # The screen as of each record: a tap keeps the one before it.
    state = ("LoadScene", False, False)
    rows = []
    for r in records:
        if r[0] != "T":
            state = (r[4], r[5], r[6])
        rows.append((r[0], r[1], r[2], r[3]) + state)

    # Processor time and wall time since the record before, to the phase of the later one.
    tally = {}
    order = []
    for a, b in zip(rows, rows[1:]):
        ph = phase_of(*b[4:7])
        if ph not in tally:
            tally[ph] = [0.0, 0.0, 0]
            order.append(ph)
        t = tally[ph]
        t[0] += b[2] - a[2]
        t[1] += b[1] - a[1]
        t[2] += b[0] == "F"

    # Memory: the peaks, and the game's peak on each screen.
    mem = []
    for line in open(memory_path):
        f = line.split()
        if len(f) == 5:
            mem.append(tuple(float(x) for x in f))
    game_peak = max((m[2] for m in mem), default=0) / 1024
    helper_peak = max((m[4] for m in mem), default=0) / 1024
    screen_peak = {}
    i = 0
    for m in mem:
        while i + 1 < len(rows) and rows[i + 1][1] <= m[0]:
            i += 1
        if rows:
            scene = rows[i][4]
            screen_peak[scene] = max(screen_peak.get(scene, 0), m[1] / 1024)

    # Changes of screen and cutscene starts: from the tap that asked for one (a tap within a
    # second before the switch began; else the switch's own start, as when a cutscene leads
    # on by itself) until the new screen's intro is over, at most ten seconds; a cutscene's
    # start until it has played for two seconds.
    changes = []
    for k in range(1, len(rows)):
        if rows[k][0] == "T" or rows[k][4] == rows[k - 1][4]:
            continue
        start = rows[k][1]
        tap = next((rows[j][1] for j in range(k - 1, -1, -1) if rows[j][0] == "T"), -1)
        if start - tap > 1000:
            tap = rows[k - 1][1]
        movie = rows[k][6]
        end = start + (2000 if movie else 10000)
        if not movie:
            for j in range(k, len(rows)):
                if rows[j][4] != rows[k][4] or (rows[j][0] != "T" and not rows[j][5]):
                    end = min(end, rows[j][1])
                    break
        gaps = [r[1] - max(r[3], tap) for r in rows if r[0] == "F" and r[3] >= 0 and tap <= r[1] <= end]
        changes.append((rows[k - 1][4], rows[k][4], movie, sum(g > 2 * interval for g in gaps),
                        max(gaps, default=0), (end - tap) / 1000))

    wall = (rows[-1][1] - rows[0][1]) / 1000 if rows else 0
    nframes = sum(r[0] == "F" for r in rows)
    print(f"frame interval {interval:.1f} ms; {nframes} frames in {wall:.0f} s of play; "
          f"yardstick (sdl_room at the same rate) {yard:.2f} ms CPU a frame" +
          (f", sdl_floor {floor:.2f}" if floor else ""))
    print(f"peak RSS: game {game_peak:.1f} MiB, helper {helper_peak:.1f} MiB")
    print("game's peak RSS by screen (MiB): " +
          ", ".join(f"{s} {v:.0f}" for s, v in sorted(screen_peak.items(), key=lambda x: -x[1])[:8]))
    print(f"{'phase':34} {'CPU/interval ms':>15} {'x yardstick':>11}" + (f" {'x floor':>8}" if floor else "") +
          f" {'intervals':>9} {'frames':>7}")
    worst = None
    for ph in order:
        cpu, w, n = tally[ph]
        per = cpu / (w / interval) if w > 0 else 0
        if ph.startswith("cutscene") and (worst is None or per > worst[1]):
            worst = (ph, per)
        print(f"{ph:34} {per:15.2f} {per / yard:11.2f}" + (f" {per / floor:8.2f}" if floor else "") +
              f" {w / interval:9.0f} {n:7d}")
    if worst:
        print(f"worst cutscene: {worst[0][9:]}, {worst[1]:.2f} ms a frame interval ({worst[1] / yard:.2f}x the yardstick)")
    late = [c for c in changes if c[3] > 0]
    print(f"screen changes and cutscene starts: {len(changes)}; with frames over two intervals "
          f"(counted from the tap): {len(late)}")
    print(f"{'from':18} {'to':18} {'kind':9} {'>2 intervals':>12} {'worst gap ms':>12} {'counted s':>9}")
    for c in changes:
        print(f"{c[0]:18} {c[1]:18} {'cutscene' if c[2] else 'screen':9} {c[3]:12d} {c[4]:12.0f} {c[5]:9.2f}")


main()
