#!/usr/bin/env bash
# Plays the whole story in the window (doctors-house --play) under a virtual X display of its
# own, chosen free at run time by Xvfb, with the saved game on disk in a fresh data folder.
# Exits 0 once the walkthrough screen is reached (the game is then closed as a player closes
# it), 1 when a step cannot be done or the game ends otherwise, 2 without Xvfb.
#   bash scripts/window-playthrough.sh [BUILD_DIR] [extra options of the game, e.g. --lang cn]
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
command -v Xvfb >/dev/null || { echo "window-playthrough: Xvfb is missing (scripts/setup.sh installs it)" >&2; exit 2; }
work=$(mktemp -d)
xvfb="" game=""
cleanup() {
  [ -z "$game" ] || kill "$game" 2>/dev/null
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
. scripts/xvfb.sh
start_xvfb "$work" || { echo "window-playthrough: no virtual display:"; cat "$work/xvfb.log"; exit 1; }
echo "window-playthrough: display $display"
mkfifo "$work/out"
DISPLAY=$display "$build/app/doctors-house" --play --data "$work/data" "$@" >"$work/out" 2>"$work/trace.log" &
game=$!
# MEMORY_LOG=FILE: the resident memory of the game and of its helper processes (kB) every
# half second: "clock_ms game_rss game_peak helpers_rss helpers_peak", on the monotonic clock
# of the game's frame log.
if [ -n "${MEMORY_LOG:-}" ]; then
  (
    while kill -0 "$game" 2>/dev/null; do
      files=/proc/$game/status
      for k in $(cat /proc/"$game"/task/*/children 2>/dev/null); do files="$files /proc/$k/status"; done
      read -r up _ </proc/uptime
      # shellcheck disable=SC2086
      awk -v up="$up" -v g="/proc/$game/status" '
        /^VmRSS:/ { if (FILENAME == g) gr = $2; else hr += $2 }
        /^VmHWM:/ { if (FILENAME == g) gh = $2; else hh += $2 }
        END { printf "%.0f %d %d %d %d\n", up * 1000, gr, gh, hr, hh }' $files 2>/dev/null
      sleep 0.5
    done
  ) >"$MEMORY_LOG" &
fi
reached=no
while IFS= read -r line; do
  echo "$line"
  case "$line" in
    "playthrough: the walkthrough screen reached"*) reached=yes; kill -TERM "$game" ;;
  esac
done <"$work/out"
wait "$game"
rc=$?
game=""
if [ $reached = yes ] && [ $rc -eq 0 ]; then
  echo "window-playthrough: passed"
  exit 0
fi
echo "window-playthrough: FAILED (exit $rc); the end of the game's trace:"
tail -n 20 "$work/trace.log"
exit 1
