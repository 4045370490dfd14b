#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, builds the game and runs it in a window.
# Arguments are passed to the game (try --help).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
bash scripts/build.sh build
exec ./build/app/doctors-house "$@"
