#!/usr/bin/env bash
# Runs one fuzz target for a while: fuzz/run.sh BUILD-DIR TARGET SECONDS [libFuzzer options]
# Inputs up to a mebibyte, so that the texts and scripts that once took minutes are within
# reach; an input that takes over ten seconds counts as a failure. New inputs go to
# BUILD-DIR/corpus/TARGET, seeded from fuzz/corpus/TARGET; the log to BUILD-DIR/TARGET.log.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?build folder}; target=${2:?target}; seconds=${3:?seconds}
shift 3
build=$(cd "$build" && pwd)
mkdir -p "$build/corpus/$target"
seeds=()
[ -d "fuzz/corpus/${target#fuzz_}" ] && seeds=("$PWD/fuzz/corpus/${target#fuzz_}")
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp}  # fontconfig's fonts (see there)
cd "$build"  # crash and timeout files land here
exec "fuzz/$target" -max_len=1048576 -timeout=10 -rss_limit_mb=4096 -max_total_time="$seconds" \
  -print_final_stats=1 "$@" "corpus/$target" "${seeds[@]}" >"$target.log" 2>&1
