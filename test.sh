#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine and runs every check: the test suites,
# the content and text-fit checks, and the suites again under AddressSanitizer and UBSan.
# Stages that mostly wait (the window playthrough, the browser tests) run beside the others, each
# with a log of its own that is printed when it fails; the stages after the game program's build
# yield the processor to them (nice). Each stage's wall time is printed at the end, also when a
# stage fails.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc 2>/dev/null || echo 2)

# stage NAME: ends the stage running (its wall time noted) and starts NAME.
stage_names=() stage_secs=() stage_name="" stage_start=""
now_ms() { local t=${EPOCHREALTIME//[.,]/}; echo $((t / 1000)); }
seconds() { printf '%8.1f' "$(($1 / 1000)).$(($1 % 1000 / 100))"; }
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

# beside NAME LOG PROGRAM ARGS...: starts a stage that runs beside the following ones, in a
# process group of its own, its output in LOG; finish NAME LINES waits for it and shows the last
# LINES lines of its output (the whole output, up to 60 lines, when it fails).
declare -A beside_pid beside_log
beside() {
  local name=$1 log=$2
  shift 2
  echo "== $name: beside the stages below, its output in $log"
  mkdir -p "$(dirname "$log")"
  (
    start=$(now_ms)
    rc=0
    setsid "$@" >"$log" 2>&1 &
    echo $! >"$log.pid"
    wait $! || rc=$?
    echo $(($(now_ms) - start)) >"$log.ms"
    exit $rc
  ) &
  beside_pid[$name]=$! beside_log[$name]=$log
}
finish() {
  local name=$1 lines=$2 rc=0 log=${beside_log[$1]}
  stage "waiting for $name"
  wait "${beside_pid[$name]}" || rc=$?
  unset "beside_pid[$name]"
  stage_names+=("$name (beside the others)$([ $rc -eq 0 ] || echo " (FAILED)")")
  stage_secs+=("$(cat "$log.ms" 2>/dev/null || echo 0)")
  if [ $rc -ne 0 ]; then
    echo "== $name FAILED; the end of $log:"
    tail -n 60 "$log"
    exit 1
  fi
  tail -n "$lines" "$log"
}

run_start=$(now_ms)
at_exit() {
  local rc=$? name
  for name in "${!beside_pid[@]}"; do
    kill -- "-$(cat "${beside_log[$name]}.pid" 2>/dev/null)" 2>/dev/null || true
  done
  [ -z "$stage_name" ] || stage "" >/dev/null
  [ $rc -eq 0 ] || stage_names[-1]+=" (FAILED)"
  echo "== wall time per stage (s)"
  local i
  for i in "${!stage_names[@]}"; do
    echo "$(seconds "${stage_secs[i]}")  ${stage_names[i]}"
  done
  echo "$(seconds $(($(now_ms) - run_start)))  in all, on $jobs cores"
}
trap at_exit EXIT

stage setup
bash scripts/setup.sh

stage layers
bash scripts/check-layers.sh
# The whole story played in the window takes the longest, at the game's own pace: the game
# program is built first, and it plays while the rest is built and the other stages load the
# same cores.
stage "build of the game program"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs" --target doctors-house
beside "the window playthrough under a virtual display" build/window-playthrough.log \
  bash scripts/window-playthrough.sh build
stage "build of the rest"
nice bash scripts/build.sh build
stage "content check"
./build/tools/content-check content
./build/tools/text-fit content
python3 tools/check_catalogues.py
stage tests
nice ctest --test-dir build --output-on-failure -j "$jobs"

stage "browser build"
DH_WEB_TARGETS="doctors-house doctors-house-play" nice bash scripts/build-web.sh build-web
beside "the browser tests (headless Chromium on a phone's screen)" build-web/browser-test.log \
  /usr/bin/python3 tests/web/browser_test.py --site build-web/site --desktop build/app/doctors-house --out build-web/test-out

stage "explorer (every state of the whole game, to the end)"
# The hints that do not bring the credits closer the nearest way are printed, not failed for:
# the table still has some after the kitchen (the explorer's README section says where).
nice ./build/tools/explorer --threads "$jobs" --max-seconds 1200 --hints-closer-reported
stage "monkey (bounded)"
nice ./build/tools/explorer --monkey 100000 --seed 1

# One clang build under AddressSanitizer and UBSan: the test programs, the explorer and the
# fuzz targets, all linking the same libraries.
stage "sanitizer build (clang; the suites, the explorer and the fuzz targets)"
cmake -S . -B build-san -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DDH_FUZZ=ON -DDH_SDL=OFF \
  -DDH_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
nice cmake --build build-san -j "$jobs" --target test_programs explorer fuzz_targets
# fontconfig's own fonts look lost to LeakSanitizer (scripts/lsan.supp says why).
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp
sanitized=(env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 nice)
stage "tests under AddressSanitizer and UBSan"
"${sanitized[@]}" ctest --test-dir build-san --output-on-failure -j "$jobs"

stage "fuzz targets (20 s each, $jobs at a time)"
fuzzers=(build-san/fuzz/fuzz_*) lanes=()
rm -f build-san/fuzz_*.rc
for ((lane = 0; lane < jobs; lane++)); do
  (
    for ((i = lane; i < ${#fuzzers[@]}; i += jobs)); do
      name=$(basename "${fuzzers[i]}")
      rc=0
      nice bash fuzz/run.sh build-san "$name" 20 || rc=$?
      echo $rc >"build-san/$name.rc"
    done
  ) &
  lanes+=($!)
done
wait "${lanes[@]}"
fuzz_failed=0
for t in "${fuzzers[@]}"; do
  name=$(basename "$t")
  if [ "$(cat "build-san/$name.rc")" != 0 ]; then
    echo "== $name FAILED; the end of build-san/$name.log:"
    tail -n 30 "build-san/$name.log"
    fuzz_failed=1
  fi
  grep -h "stat::number_of_executed_units" "build-san/$name.log" | sed "s/^/$name: /" || true
done
[ $fuzz_failed -eq 0 ]

stage "monkey and soak under AddressSanitizer side by side, LeakSanitizer at their end"
"${sanitized[@]}" ./build-san/tools/explorer --monkey 20000 --seed 1 >build-san/monkey.log 2>&1 &
monkey=$!
soak_rc=0 monkey_rc=0
"${sanitized[@]}" ./build-san/tools/explorer --soak 2 >build-san/soak.log 2>&1 || soak_rc=$?
wait $monkey || monkey_rc=$?
cat build-san/monkey.log build-san/soak.log
[ $monkey_rc -eq 0 ] || { echo "== the monkey under AddressSanitizer FAILED (build-san/monkey.log)"; exit 1; }
[ $soak_rc -eq 0 ] || { echo "== the soak under AddressSanitizer FAILED (build-san/soak.log)"; exit 1; }

finish "the browser tests (headless Chromium on a phone's screen)" 60
finish "the window playthrough under a virtual display" 2
stage ""
echo "== all checks passed"
