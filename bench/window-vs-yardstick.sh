#!/usr/bin/env bash
# The window beside the yardstick (../shared/yardstick), in one run, under a virtual X display
# with software GL: start-up to the first visible picture, frame CPU of the whole process, peak
# memory through a walk of the screens, the 2,000-object frame. The display is the first free
# one from DISPLAY_FROM (default 90). Needs xvfb and hyperfine, the yardstick's packages
# (libsdl2-image-dev, libsdl2-ttf-dev) and a Release build (in build/, or the folder BUILD names).
#   [BUILD=DIR] bash bench/window-vs-yardstick.sh [CPUS]      (default CPUS 12-13)
set -euo pipefail
cd "$(dirname "$0")/.."
cpus=${1:-12-13}
pin="taskset -c $cpus"
yard=$(mktemp -d)
cp -r ../shared/yardstick/. "$yard"
(cd "$yard" && make -s >/dev/null && python3 gen_assets.py . >/dev/null)
xvfb=""
trap '[ -z "$xvfb" ] || kill $xvfb 2>/dev/null; rm -rf "$yard"' EXIT
# A virtual display no other X server holds, chosen now (scripts/xvfb.sh).
. scripts/xvfb.sh
start_xvfb "$yard" || { echo "no virtual display:"; cat "$yard/xvfb.log"; exit 1; }
export DISPLAY=$display ROOM_ASSETS=$yard
build=${BUILD:-build}
data=$(mktemp -d)
game="$build/app/doctors-house --data $data"

echo "== start-up to the first visible picture (hyperfine, 20 runs)"
hyperfine -N -w 3 -r 20 --export-json "$yard/startup.json" \
  "$pin $yard/sdl_room scene 1" "$pin $yard/sdl_floor floor 1" "$pin $game --until-visible" 2>/dev/null |
  grep -E "Time|±|^Benchmark" || true
python3 - "$yard/startup.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
m = [x['median'] for x in r]
print(f"median s: sdl_room {m[0]:.4f}  sdl_floor {m[1]:.4f}  ours {m[2]:.4f}  ours/sdl_room {m[2]/m[0]:.2f}  ours/sdl_floor {m[2]/m[1]:.2f}")
PY
$pin $game --until-visible

cpu() { /usr/bin/time -f "%U %S %M" "$@" 2>&1 >/dev/null | tail -1; }
echo "== yardstick frame CPU of the whole process: (CPU of 241 frames - CPU of 1) / 240"
for prog in "sdl_room scene" "sdl_floor floor"; do
  set -- $prog
  one=$(cpu $pin "$yard/$1" "$2" 1); many=$(cpu $pin "$yard/$1" "$2" 241)
  python3 -c "import sys; o=[float(x) for x in '$one'.split()]; m=[float(x) for x in '$many'.split()]; print(f'$1: {(m[0]+m[1]-o[0]-o[1])/240*1000:.2f} ms a frame, peak {m[2]/1024:.1f} MiB')"
done
echo "== ours: the walk (loader intro, loader at rest, ten screen changes, rooms at rest)"
$pin $build/bench/bench_window --present software 2>/dev/null
echo "== ours: the 2,000-object frame"
$pin $build/bench/bench_frame --benchmark_filter=LargeTree --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true 2>/dev/null | grep median
echo "== ours: libraries mapped at start (ldd)"
ldd $build/app/doctors-house | wc -l
rm -rf "$data"
