#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine and runs every check: the test suites,
# the content and text-fit checks, and the suites again under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)

echo "== layers"
bash scripts/check-layers.sh
echo "== build"
bash scripts/build.sh build
echo "== content check"
./build/tools/content-check content
./build/tools/text-fit content
python3 tools/check_catalogues.py
echo "== tests"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== tests under AddressSanitizer and UBSan"
bash scripts/build.sh build-asan -DDH_SANITIZE=ON -DDH_BENCH=OFF -DDH_SDL=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"
echo "== all checks passed"
