#!/usr/bin/env bash
# The whole story in the window, measured beside the yardstick (../shared/yardstick) in one
# run: the real route (scripts/window-playthrough.sh: a free virtual display, saves on disk,
# the network helper) through the loader, the title, the letter, every room and cutscene, with
# a record of every frame and tap (--frame-log) and of the memory of the game and its helper;
# the yardstick's room (sdl_room) and its bare floor (sdl_floor: clear and present only) drawn
# at the game's own frame rate on the same cores. Then the table of bench/playthrough_report.py. Needs xvfb, the yardstick's packages (libsdl2-image-dev,
# libsdl2-ttf-dev) and a Release build (in build/, or the folder BUILD names).
#   [BUILD=DIR] [LOGS=DIR] bash bench/playthrough-vs-yardstick.sh [CPUS]   (default CPUS 12-13)
# LOGS keeps the frame log, the memory log and the route's output there.
# The game plays with sound on SDL's dummy audio device (a virtual display has no sound card),
# so the sounds it decodes and mixes are counted as on a player's machine; SDL_AUDIODRIVER set
# to something else chooses otherwise (an empty value: the device SDL finds, none under Xvfb here).
set -euo pipefail
cd "$(dirname "$0")/.."
cpus=${1:-12-13}
pin="taskset -c $cpus"
build=${BUILD:-build}
work=$(mktemp -d)
xvfb=""
trap '[ -z "$xvfb" ] || kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT

# The game's frame rate, as its stage runs it: the yardstick (both programs come from one
# source) is built to pace at the same.
fps=24
cp -r ../shared/yardstick/. "$work/yard"
sed -i "s|freq / 60|freq / $fps|" "$work/yard/sdl_room.c"
grep -q "freq / $fps" "$work/yard/sdl_room.c" || { echo "the yardstick's pacing was not found" >&2; exit 1; }
(cd "$work/yard" && make -s sdl_room sdl_floor >/dev/null && python3 gen_assets.py . >/dev/null)
. scripts/xvfb.sh
start_xvfb "$work" || { echo "no virtual display:"; cat "$work/xvfb.log"; exit 1; }
cpu() { /usr/bin/time -f "%U %S %M" "$@" 2>&1 >/dev/null | tail -1; }
# CPU a frame of the whole process, (CPU of fps * 10 + 1 frames - CPU of 1) / (fps * 10), and
# the peak RSS in MiB of the longer run.
per_frame() {
  local one many
  one=$(DISPLAY=$display ROOM_ASSETS=$work/yard cpu $pin "$work/yard/$1" "$2" 1)
  many=$(DISPLAY=$display ROOM_ASSETS=$work/yard cpu $pin "$work/yard/$1" "$2" $((fps * 10 + 1)))
  python3 -c "o=[float(x) for x in '$one'.split()]; m=[float(x) for x in '$many'.split()]; print(f'{(sum(m[:2])-sum(o[:2]))/($fps*10)*1000:.3f} {m[2]/1024:.1f}')"
}
read -r yard yard_mib <<<"$(per_frame sdl_room scene)"
read -r floor floor_mib <<<"$(per_frame sdl_floor floor)"
kill $xvfb
wait $xvfb 2>/dev/null || true
xvfb=""
echo "yardstick at $fps fps, CPU a frame of the whole process over $((fps * 10)) frames: sdl_room $yard ms (peak RSS $yard_mib MiB), sdl_floor $floor ms (peak RSS $floor_mib MiB)"

logs=${LOGS:-$work}
mkdir -p "$logs"
audio=${SDL_AUDIODRIVER-dummy}
echo "== the window playthrough, pinned to $cpus, audio device: ${audio:-none}"
if ! SDL_AUDIODRIVER=$audio MEMORY_LOG=$logs/memory.log $pin bash scripts/window-playthrough.sh "$build" --frame-log "$logs/frames.log" >"$logs/play.log"; then
  tail -n 30 "$logs/play.log"
  exit 1
fi
tail -n 1 "$logs/play.log"
python3 bench/playthrough_report.py "$logs/frames.log" "$logs/memory.log" "$yard" "$floor"
