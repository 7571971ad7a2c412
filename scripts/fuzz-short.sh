#!/usr/bin/env bash
# A short run of each fuzz target (libFuzzer, clang only), seeded with its corpus in
# tests/fuzz/corpus/ where it has one. Skipped without clang. Each run is a fixed number of
# inputs from a fixed seed, so a CI run is repeatable; FUZZ_SECONDS caps each run's length.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang++ > /dev/null; then
  echo "fuzz-short: no clang, skipped"
  exit 0
fi
seconds="${FUZZ_SECONDS:-120}"
# Undefined behaviour stops a run like a crash.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DKV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build-fuzz -j "${JOBS:-4}" --target fuzz_archive_mount fuzz_image_decode fuzz_save_section fuzz_registry fuzz_object_file fuzz_save_image fuzz_lz_unpack fuzz_mesh_file fuzz_net_frame \
  fuzz_lan_message fuzz_mission_file
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
run() {
  local target="$1" corpus="$2" runs="$3" maxlen="${4:-4096}"
  mkdir -p "$work/$target"
  local seeds=()
  [ -n "$corpus" ] && seeds+=("$PWD/$corpus")
  echo "fuzz-short: $target, $runs inputs"
  if ! (cd "$work" && "$OLDPWD/build-fuzz/tests/fuzz/$target" -seed=1 -runs="$runs" -max_total_time="$seconds" -max_len="$maxlen" \
    -print_final_stats=1 "$work/$target" "${seeds[@]}" > "$work/$target.log" 2>&1); then
    cat "$work/$target.log"
    return 1
  fi
  tail -n 12 "$work/$target.log"
}
run fuzz_archive_mount tests/fuzz/corpus/archive 100000
run fuzz_image_decode tests/fuzz/corpus/image 200000
run fuzz_save_section tests/fixtures/save-sections 1000 65536
run fuzz_registry tests/fuzz/corpus/registry 5000
run fuzz_object_file tests/fuzz/corpus/object 20000 8192
run fuzz_mesh_file tests/fuzz/corpus/mesh 20000 8192
run fuzz_save_image tests/fuzz/corpus/save-image 2000 131072
run fuzz_lz_unpack tests/fuzz/corpus/lz 50000 16384
run fuzz_net_frame "" 200000 4096
run fuzz_lan_message tests/fuzz/corpus/lan-message 20000 8192
run fuzz_mission_file tests/fuzz/corpus/mission 20000 4096
