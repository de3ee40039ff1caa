#!/usr/bin/env bash
# Builds okikaeru and runs it on a copy of the shipped sample, then shows the
# result and the backup.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target okikaeru
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/sample.txt examples/sample.prs "$work"/
cd "$work"
"$OLDPWD"/build/utility/okikaeru /Fsample.prs sample.txt </dev/null
echo "---- sample.txt after the run (shown in UTF-8) ----"
iconv -f CP932 -t UTF-8 sample.txt
echo "---- OKIKAERU.ORG, the backup ----"
iconv -f CP932 -t UTF-8 OKIKAERU.ORG
