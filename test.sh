#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine and runs every check: the test suites,
# the content and text-fit checks, and the suites again under AddressSanitizer and UBSan.
# Each stage's wall time is printed at the end, also when a stage fails.
set -euo pipefail
cd "$(dirname "$0")"

# stage NAME: ends the stage running (its wall time noted) and starts NAME.
stage_names=() stage_secs=() stage_name="" stage_start=""
now_ms() { local t=${EPOCHREALTIME//[.,]/}; echo $((t / 1000)); }
stage() {
  local now
  now=$(now_ms)
  if [ -n "$stage_name" ]; then
    stage_names+=("$stage_name")
    stage_secs+=("$((now - stage_start))")
  fi
  stage_name=$1 stage_start=$now
  [ -z "$1" ] || echo "== $1"
}
run_start=$(now_ms)
stage_table() {
  local rc=$? i total=$(( $(now_ms) - run_start ))
  [ -z "$stage_name" ] || { stage_names+=("$stage_name$([ $rc -eq 0 ] || echo " (FAILED)")"); stage_secs+=("$(( $(now_ms) - stage_start ))"); }
  echo "== wall time per stage (s)"
  for i in "${!stage_names[@]}"; do
    printf '%8.1f  %s\n' "$(( stage_secs[i] / 1000 )).$(( stage_secs[i] % 1000 / 100 ))" "${stage_names[i]}"
  done
  printf '%8.1f  %s\n' "$(( total / 1000 )).$(( total % 1000 / 100 ))" "in all"
}
trap stage_table EXIT

stage setup
bash scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)

stage layers
bash scripts/check-layers.sh
stage build
bash scripts/build.sh build
stage "content check"
./build/tools/content-check content
./build/tools/text-fit content
python3 tools/check_catalogues.py
echo "== the window playthrough under a virtual display, beside the stages below"
# It plays at the game's own pace while the suites, the explorer, the fuzzers and the sanitizer
# build load the same cores, and is waited for at the end.
bash scripts/window-playthrough.sh build >build/window-playthrough.log 2>&1 &
window_play=$!
trap 'kill $window_play 2>/dev/null || true; stage_table' EXIT
stage tests
ctest --test-dir build --output-on-failure -j "$jobs"

stage "browser build"
bash scripts/build-web.sh build-web
stage "browser tests (headless Chromium on a phone's screen)"
/usr/bin/python3 tests/web/browser_test.py --site build-web/site --desktop build/app/doctors-house --out build-web/test-out

stage "explorer (every state of the story up to the dog let out)"
./build/tools/explorer --until isDogOut --threads "$jobs" --max-seconds 1200
stage "monkey (bounded)"
./build/tools/explorer --monkey 100000 --seed 1

# fontconfig's own fonts look lost to LeakSanitizer (scripts/lsan.supp says why).
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp
stage "fuzz build (clang)"
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DDH_FUZZ=ON -DDH_SDL=OFF \
  -DDH_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_targets
stage "fuzz targets (20 s each)"
for t in build-fuzz/fuzz/fuzz_*; do
  name=$(basename "$t")
  bash fuzz/run.sh build-fuzz "$name" 20 || { tail -30 "build-fuzz/$name.log"; exit 1; }
  grep -h "stat::number_of_executed_units" "build-fuzz/$name.log" | sed "s/^/$name: /"
done

stage "sanitizer build (GCC, AddressSanitizer and UBSan)"
bash scripts/build.sh build-asan -DDH_SANITIZE=ON -DDH_BENCH=OFF -DDH_SDL=OFF
stage "tests under AddressSanitizer and UBSan"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"
stage "monkey under AddressSanitizer, LeakSanitizer at its end"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ./build-asan/tools/explorer --monkey 20000 --seed 1
stage "soak under AddressSanitizer, LeakSanitizer at its end"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ./build-asan/tools/explorer --soak 2
stage "waiting for the window playthrough"
if ! wait $window_play; then
  tail -n 40 build/window-playthrough.log
  exit 1
fi
trap stage_table EXIT
tail -n 2 build/window-playthrough.log
stage ""
echo "== all checks passed"
