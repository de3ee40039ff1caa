#!/usr/bin/env bash
# Builds everything three times (plain, with ASan+UBSan, with TSan) and runs
# every test; then builds everything with Debian's own build flags as errors, and checks
# the install, a program built against it and the Debian package; last, runs
# each fuzz target for a bounded time.
#
# The builds share one make job server, so that together they keep as many
# compilers busy as there are jobs; then the three test runs, the package
# check and the fuzz targets run side by side. Each stage's
# output is kept apart and printed whole, in this order, when the stages
# running together are done; the script fails if any of them failed.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=${OKIKAERU_JOBS:-$(nproc)}
logs=$(mktemp -d)
declare -A stage_pids=()
stop() {
  local pid
  for pid in "${stage_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  rm -rf "$logs"
}
trap stop EXIT

# start NAME COMMAND...: runs the command in the background, its output in
# the stage's log.
start() {
  local name=$1
  shift
  timed "$name" "$@" >"$logs/$name.log" 2>&1 &
  stage_pids[$name]=$!
}

# The command runs as a job of its own so that set -e still holds in it.
timed() {
  local name=$1 from=$SECONDS status=0
  shift
  "$@" &
  wait "$!" || status=$?
  echo "$((SECONDS - from))" >"$logs/$name.seconds"
  return "$status"
}

# finish NAME...: waits for those stages, prints their logs in that order
# and fails if any of them failed.
finish() {
  local name failed=()
  for name in "$@"; do
    if ! wait "${stage_pids[$name]}"; then
      failed+=("$name")
    fi
    unset "stage_pids[$name]"
  done
  for name in "$@"; do
    echo "=== $name ($(cat "$logs/$name.seconds" 2>/dev/null || echo ?) s)"
    cat "$logs/$name.log"
  done
  if [ ${#failed[@]} -gt 0 ]; then
    echo "test.sh: failed: ${failed[*]}" >&2
    exit 1
  fi
}

quiet() {
  "$@" >/dev/null
}
# The flags a Debian package build uses (fortified, hardened, -O2).
configure_debian() {
  CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    LDFLAGS=$(dpkg-buildflags --get LDFLAGS) \
    cmake -S . -B build-debian -DCMAKE_BUILD_TYPE=None -DOKIKAERU_WERROR=ON >/dev/null
}
# As tools/fuzz.sh configures it, which then finds its build done.
configure_fuzz() {
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DOKIKAERU_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
}
start configure quiet cmake -S . -B build -DOKIKAERU_WERROR=ON
start configure-asan quiet cmake -S . -B build-asan -DOKIKAERU_SANITIZE=ON -DOKIKAERU_WERROR=ON
start configure-tsan quiet cmake -S . -B build-tsan -DOKIKAERU_THREAD_SANITIZE=ON \
  -DOKIKAERU_WERROR=ON
start configure-debian configure_debian
start configure-fuzz configure_fuzz
finish configure configure-asan configure-tsan configure-debian configure-fuzz

# The builds as the prerequisites of one make, whose job server the make
# under each cmake --build joins (the + marks the line as a make of its own).
build_all() {
  local dir
  {
    echo ".PHONY: all $*"
    echo "all: $*"
    for dir in "$@"; do
      printf '%s:\n\t+@cmake --build %s >%s 2>&1 || { cat %s; exit 1; }\n' \
        "$dir" "$dir" "$logs/$dir.build.log" "$logs/$dir.build.log"
    done
  } | make --no-print-directory -k -j"$jobs" -f -
}
start builds build_all build build-asan build-tsan build-debian build-fuzz
finish builds
for dir in build build-asan build-tsan build-debian build-fuzz; do
  echo "=== $dir"
  tail -1 "$logs/$dir.build.log"
done

start test ctest --test-dir build --output-on-failure -j"$jobs"
start test-asan ctest --test-dir build-asan --output-on-failure -j"$jobs"
start test-tsan ctest --test-dir build-tsan --output-on-failure -j"$jobs"
start check-package env OKIKAERU_JOBS="$jobs" tools/check-package.sh
# The fuzz targets, a bounded run each over their seed corpora.
start fuzz env OKIKAERU_JOBS="$jobs" tools/fuzz.sh "${OKIKAERU_FUZZ_SECONDS:-30}"
finish test test-asan test-tsan check-package fuzz
