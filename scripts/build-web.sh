#!/usr/bin/env bash
# Builds the browser version into build-web/site (or DIR/site for the folder given first, with
# extra cmake flags after it). DH_WEB_TARGETS names other targets to build instead (the tests
# add doctors-house-play, the play build in DIR/play).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-web}
shift || true
bash scripts/setup-web.sh "$dir"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
jobs=${DH_JOBS:-$(nproc 2>/dev/null || echo 2)}
emcmake cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$dir" -j "$jobs" --target ${DH_WEB_TARGETS:-doctors-house}
