#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing:
#   tools/install-deps.sh          the build, the tests and the package checks
#   tools/install-deps.sh --bench  also what bench/compare.sh runs
# The program alone needs only g++ and cmake (and make).
set -euo pipefail
packages=(
  g++ cmake make                         # the program and its libraries
  libgtest-dev libgmock-dev tmux patch   # the tests
  mount                                  # the tests that mount a tmpfs
  pkg-config libicu-dev                  # the width tables' oracle test
  libbenchmark-dev                       # the benchmarks
  dpkg-dev man-db                        # Debian's build flags, the package check
  debhelper lintian fakeroot git         # the Debian packages, built from git
  libpng-dev zlib1g-dev                  # the hard copy viewer, the fonts' reader
  xfonts-shinonome unifont pcf2bdf       # the BIOS font read and its tests
  strace                                 # the crash tests
  manpages-ja                            # real Japanese text for the encoding check's tests
  clang libclang-rt-14-dev               # the fuzz targets (libFuzzer)
  locales                                # the messages under a Japanese locale
)
if [ "${1:-}" = "--bench" ]; then
  packages+=(hyperfine time perl)       # perl for JSON::PP (perl-base lacks it)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (install them as root)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
fi
# The tests of the messages in Japanese run under ja_JP.UTF-8.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
  if [ "$(id -u)" -eq 0 ]; then
    localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
  else
    echo "no ja_JP.UTF-8 locale (make it as root:" \
      "localedef -i ja_JP -f UTF-8 ja_JP.UTF-8)" >&2
  fi
fi
