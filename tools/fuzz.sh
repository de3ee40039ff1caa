#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan+UBSan) and runs each for a
# bounded time over a copy of its seed corpus (tests/fuzz/corpus/NAME),
# side by side.
# Usage: tools/fuzz.sh [seconds per target, default 30] [target ...]
# A crash leaves its input in build-fuzz/artifacts/ and fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-30}
shift || true
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DOKIKAERU_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"${OKIKAERU_JOBS:-$(nproc)}" >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fields_fuzz split_command_line_fuzz prompt_field_fuzz
    key_decoder_fuzz shiftjis_fuzz line_pass_fuzz)
fi
mkdir -p build-fuzz/artifacts
# The targets write files on every run: a memory file system keeps them fast.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The targets run side by side, as many at once as there are jobs; each
# keeps its own log and status, reported in the order of the list.
at_once=${OKIKAERU_JOBS:-$(nproc)}
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$at_once" ]; do
    wait -n || true
  done
  mkdir -p "$work/$target"
  # Absolute paths: a target may change its current directory.
  (
    status=0
    build-fuzz/tests/fuzz/"$target" -max_total_time="$seconds" -timeout=20 \
      -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$root/build-fuzz/artifacts/$target-" \
      "$work/$target" "$root/tests/fuzz/corpus/$target" \
      >"$work/$target.log" 2>&1 || status=$?
    echo "$status" >"$work/$target.status"
  ) &
done
wait
failed=0
for target in "${targets[@]}"; do
  log="$work/$target.log"
  if [ "$(cat "$work/$target.status" 2>/dev/null)" != 0 ]; then
    tail -40 "$log" >&2
    echo "$target: crashed (input in build-fuzz/artifacts/)" >&2
    failed=1
    continue
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "$target: $runs runs in ${seconds}s, no crash"
done
exit "$failed"
