#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a short while (FUZZ_SECONDS, default
# 30), starting from its seeds in tests/fuzz/seeds/<target> when there are any. Skips with a
# note when clang is missing; fails when a target finds a crash, a leak or a hang.
set -uo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang++ >/dev/null 2>&1; then
  echo "run-fuzz: clang++ not found, fuzz targets skipped"
  exit 0
fi
seconds="${FUZZ_SECONDS:-30}"
# Undefined behaviour stops the run like a crash.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DKV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
targets=$(cmake --build "$build" --target help | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\):.*/\1/p')
for t in $targets; do
  cmake --build "$build" --target "$t" -j "${JOBS:-4}" >/dev/null || exit 1
  work=$(mktemp -d)
  if [ -d "tests/fuzz/seeds/$t" ]; then
    cp "tests/fuzz/seeds/$t"/* "$work"/
  fi
  echo "run-fuzz: $t for ${seconds}s"
  "$build/tests/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -artifact_prefix="$build/$t-" -print_final_stats=1 "$work" >"$build/$t.log" 2>&1
  status=$?
  grep -E '^stat::number_of_executed_units|^SUMMARY' "$build/$t.log"
  rm -rf "$work"
  if [ "$status" -ne 0 ]; then
    echo "run-fuzz: $t found a fault (log $build/$t.log, input $build/$t-*)" >&2
    exit 1
  fi
done
