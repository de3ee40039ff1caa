#!/usr/bin/env bash
# Builds everything three times (plain, with ASan+UBSan, with TSan) and runs
# every test of each build; checks the install and a program built against
# it, from a build with Debian's own build flags as errors, and the Debian
# packages; and runs each fuzz target for a bounded time.
#
# Every stage is a rule of one make, so that the builds share its job
# server and keep as many compilers busy as there are jobs, and each
# build's tests start as soon as that build is done, beside the builds
# still running. Each stage's output is kept apart and printed whole, in a
# fixed order, when all are done; the script fails if any of them failed.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=${OKIKAERU_JOBS:-$(nproc)}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# stage NAME COMMAND...: runs the command, its output in the stage's log
# and its time beside it.
stage() {
  local name=$1 from=$SECONDS status=0
  shift
  "$@" >"$logs/$name.log" 2>&1 || status=$?
  echo "$((SECONDS - from))" >"$logs/$name.seconds"
  echo "$status" >"$logs/$name.status"
  return "$status"
}
export -f stage
export logs

# The flags a Debian package build uses (fortified, hardened, -O2) are the
# package check's own.
configure() {
  cmake -S . -B build -DOKIKAERU_WERROR=ON
  cmake -S . -B build-asan -DOKIKAERU_SANITIZE=ON -DOKIKAERU_WERROR=ON
  cmake -S . -B build-tsan -DOKIKAERU_THREAD_SANITIZE=ON -DOKIKAERU_WERROR=ON
  # As tools/fuzz.sh configures it, which then finds its build done.
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DOKIKAERU_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
}
configure >/dev/null

ctest_run="ctest --output-on-failure -j$jobs --test-dir"
order=(build build-asan build-tsan build-fuzz test test-asan test-tsan
  check-package fuzz)
# A + marks a make of its own, which joins the job server; the test runs
# take one place each and run their own jobs beside it.
{
  echo "SHELL := /bin/bash"
  echo ".PHONY: all ${order[*]}"
  echo "all: ${order[*]}"
  for dir in build build-asan build-tsan build-fuzz; do
    printf '%s:\n\t+@stage %s cmake --build %s\n' "$dir" "$dir" "$dir"
  done
  printf 'test: build\n\t@stage test %s build\n' "$ctest_run"
  printf 'test-asan: build-asan\n\t@stage test-asan %s build-asan\n' "$ctest_run"
  printf 'test-tsan: build-tsan\n\t@stage test-tsan %s build-tsan\n' "$ctest_run"
  printf 'check-package:\n\t+@stage check-package env OKIKAERU_JOBS=%s tools/check-package.sh\n' \
    "$jobs"
  # The fuzz targets, a bounded run each over their seed corpora.
  printf 'fuzz: build-fuzz\n\t@stage fuzz env OKIKAERU_JOBS=%s tools/fuzz.sh %s\n' \
    "$jobs" "${OKIKAERU_FUZZ_SECONDS:-30}"
} | make --no-print-directory -k -j"$jobs" -f - >/dev/null 2>&1 || true

failed=()
for name in "${order[@]}"; do
  echo "=== $name ($(cat "$logs/$name.seconds" 2>/dev/null || echo ?) s)"
  case $name in
    build*) tail -1 "$logs/$name.log" 2>/dev/null ;;
    *) cat "$logs/$name.log" 2>/dev/null ;;
  esac
  if [ "$(cat "$logs/$name.status" 2>/dev/null)" != 0 ]; then
    # A failed build shows its whole log; a stage that never ran, why.
    case $name in build*) cat "$logs/$name.log" 2>/dev/null ;; esac
    [ -f "$logs/$name.status" ] || echo "(not run: what it needs failed)"
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "test.sh: failed: ${failed[*]}" >&2
  exit 1
fi
