#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, builds the game and runs it in a window.
# Arguments are passed to the game (try --help).
set -euo pipefail
cd "$(dirname "$0")"
# --web [PORT]: the browser version, built into build-web/site and served on 127.0.0.1.
if [ "${1:-}" = "--web" ]; then
  port=${2:-8080}
  case "$port" in *[!0-9]* | "") echo "run.sh: --web takes a port number, not $port" >&2; exit 2 ;; esac
  log=build-web/run-build.log
  mkdir -p build-web
  echo "run.sh: building the browser version (the build's output goes to $log)"
  if ! bash scripts/build-web.sh build-web >"$log" 2>&1; then
    echo "run.sh: the build failed; the end of $log:" >&2
    tail -n 30 "$log" >&2
    exit 1
  fi
  echo "run.sh: the game is at http://127.0.0.1:$port/ (Ctrl+C stops the server)"
  exec /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/site
fi
window=yes
for a in "$@"; do
  case "$a" in --headless | --help | -h) window=no ;; esac
done
if [ $window = yes ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: there is no display to open the game's window on." >&2
  echo "  Run it headless instead, which writes screenshots:  ./run.sh --headless" >&2
  exit 2
fi
bash scripts/setup.sh
# Only the game program, with its output in a log: the tests and benchmarks are test.sh's.
log=build/run-build.log
mkdir -p build
echo "run.sh: building the game (the build's output goes to $log)"
jobs=$(nproc 2>/dev/null || echo 2)
if ! { cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build build -j "$jobs" --target doctors-house; } >"$log" 2>&1; then
  echo "run.sh: the build failed; the end of $log:" >&2
  tail -n 30 "$log" >&2
  exit 1
fi
[ $window = no ] || echo "run.sh: starting the game"
exec ./build/app/doctors-house "$@"
