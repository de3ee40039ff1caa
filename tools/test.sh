#!/usr/bin/env bash
# Builds everything twice (plain, and with ASan+UBSan) and runs every test.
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
# The fuzz targets, a bounded run each over their seed corpora.
OKIKAERU_JOBS=$jobs tools/fuzz.sh "${OKIKAERU_FUZZ_SECONDS:-30}"
