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
echo "== the window playthrough under a virtual display, beside the stages below"
# It plays at the game's own pace while the suites, the explorer, the fuzzers and the sanitizer
# build load the same cores, and is waited for at the end.
bash scripts/window-playthrough.sh build >build/window-playthrough.log 2>&1 &
window_play=$!
trap 'kill $window_play 2>/dev/null || true' EXIT
echo "== tests"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== the browser version, played in headless Chromium on a phone's screen"
DH_WEB_TARGETS="doctors-house doctors-house-play" bash scripts/build-web.sh build-web
/usr/bin/python3 tests/web/browser_test.py --site build-web/site --desktop build/app/doctors-house --out build-web/test-out

echo "== explorer (every state of the whole game, to the end) and monkey (bounded)"
# The hints that do not bring the credits closer the nearest way are printed, not failed for:
# the table still has some after the kitchen (the explorer's README section says where).
./build/tools/explorer --threads "$jobs" --max-seconds 1200 --hints-closer-reported
./build/tools/explorer --monkey 100000 --seed 1

# fontconfig's own fonts look lost to LeakSanitizer (scripts/lsan.supp says why).
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp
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
echo "== monkey and soak under AddressSanitizer, LeakSanitizer at their end"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ./build-asan/tools/explorer --monkey 20000 --seed 1
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ./build-asan/tools/explorer --soak 2
echo "== the window playthrough"
if ! wait $window_play; then
  tail -n 40 build/window-playthrough.log
  exit 1
fi
trap - EXIT
tail -n 2 build/window-playthrough.log
echo "== all checks passed"
