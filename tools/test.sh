#!/usr/bin/env bash
# Builds everything three times (plain, with ASan+UBSan, with TSan) and runs
# every test; then builds everything with Debian's own build flags as errors, and checks
# the install, a program built against it and the Debian package; last, runs
# each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=${OKIKAERU_JOBS:-$(nproc)}
cmake -S . -B build -DOKIKAERU_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
cmake -S . -B build-asan -DOKIKAERU_SANITIZE=ON -DOKIKAERU_WERROR=ON >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs"
cmake -S . -B build-tsan -DOKIKAERU_THREAD_SANITIZE=ON -DOKIKAERU_WERROR=ON >/dev/null
cmake --build build-tsan -j"$jobs"
ctest --test-dir build-tsan --output-on-failure -j"$jobs"

# The flags a Debian package build uses (fortified, hardened, -O2).
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  LDFLAGS=$(dpkg-buildflags --get LDFLAGS) \
  cmake -S . -B build-debian -DCMAKE_BUILD_TYPE=None -DOKIKAERU_WERROR=ON >/dev/null
cmake --build build-debian -j"$jobs"

tools/check-package.sh

# The fuzz targets, a bounded run each over their seed corpora.
OKIKAERU_JOBS=$jobs tools/fuzz.sh "${OKIKAERU_FUZZ_SECONDS:-30}"
