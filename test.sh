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

echo "== the browser version, played in headless Chromium on a phone's screen"
bash scripts/build-web.sh build-web
/usr/bin/python3 tests/web/browser_test.py --site build-web/site --desktop build/app/doctors-house --out build-web/test-out

echo "== explorer and monkey (bounded)"
./build/tools/explorer --max-seconds 60
./build/tools/explorer --monkey 100000 --seed 1

echo "== fuzz targets (clang, 20 s each)"
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DDH_FUZZ=ON -DDH_SDL=OFF \
  -DDH_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_targets
for t in build-fuzz/fuzz/fuzz_*; do
  name=$(basename "$t")
  bash fuzz/run.sh build-fuzz "$name" 20 || { tail -30 "build-fuzz/$name.log"; exit 1; }
  grep -h "stat::number_of_executed_units" "build-fuzz/$name.log" | sed "s/^/$name: /"
done

echo "== tests under AddressSanitizer and UBSan"
bash scripts/build.sh build-asan -DDH_SANITIZE=ON -DDH_BENCH=OFF -DDH_SDL=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"
echo "== all checks passed"
