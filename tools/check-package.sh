#!/usr/bin/env bash
# Builds okikaeru as a packager would (a compiler and CMake only, Debian's
# build flags), installs it into a prefix and builds a program against that,
# then makes the Debian package, installs it with dpkg, tries it on PATH and
# in man, builds the same program against /usr, and removes the package.
# The dpkg part needs root and is skipped without it.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
build=$top/build-package
jobs=${OKIKAERU_JOBS:-$(nproc)}
# Under a make's job server (tools/test.sh), the build takes its places
# from there.
parallel=(-j"$jobs")
case " ${MAKEFLAGS:-} " in *jobserver*) parallel=() ;; esac
work=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" = 1 ]; then
    dpkg -r okikaeru >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "check-package: $*" >&2
  exit 1
}

# Expects the consumer's output for a known command line.
check_consumer() {
  local consumer=$1
  local out
  out=$(LC_ALL=C.UTF-8 "$consumer" 'a"b c"' -x 日本語)
  [ "$out" = $'1 AB C 4\n2 ^[X 2\n3 日本語 3' ] || fail "consumer printed: $out"
}

# Nothing but the compiler and CMake: every optional part switched off.
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  LDFLAGS=$(dpkg-buildflags --get LDFLAGS) \
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DOKIKAERU_WERROR=ON \
  -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF -DOKIKAERU_BENCH=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON >/dev/null
cmake --build "$build" "${parallel[@]}" >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

# cmake --install into a prefix, and a program built against it.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
[ "$("$work/prefix/bin/okikaeru" --version)" = "okikaeru $version" ] ||
  fail "the installed okikaeru --version is wrong"
for page in share/man/man1/okikaeru.1 share/man/ja/man1/okikaeru.1 \
  share/doc/okikaeru/copyright; do
  [ -f "$work/prefix/$page" ] || fail "$page is not installed"
done
cmake -S tests/install/consumer -B "$work/consumer-prefix" \
  -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/consumer-prefix" >/dev/null
check_consumer "$work/consumer-prefix/consumer"
echo "check-package: install into a prefix and build against it: ok"

if [ "$(id -u)" -ne 0 ]; then
  echo "check-package: not root, the Debian package is not installed" >&2
  exit 0
fi

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/okikaeru_"$version"_*.deb)
[ "$(dpkg-deb -f "$deb" Package Version | tr '\n' ' ')" = \
  "Package: okikaeru Version: $version " ] || fail "bad control fields in $deb"

# One package check at a time on this machine; dpkg has its own lock.
exec 9>"${TMPDIR:-/tmp}/okikaeru-check-package.lock"
flock 9
dpkg -i "$deb" >/dev/null
installed=1
[ "$(command -v okikaeru)" = /usr/bin/okikaeru ] || fail "okikaeru is not on PATH"
[ "$(okikaeru --version)" = "okikaeru $version" ] || fail "okikaeru --version is wrong"
man -P cat okikaeru 2>/dev/null | grep -q 'okikaeru - rewrite a Shift JIS' ||
  fail "man okikaeru shows no page"
LC_ALL=C.UTF-8 man -L ja -P cat okikaeru 2>/dev/null | grep -q 'Shift JIS のテキストファイル' ||
  fail "man -L ja okikaeru shows no Japanese page"
grep -q 'MIT License' /usr/share/doc/okikaeru/copyright || fail "no licence in the package"
cmake -S tests/install/consumer -B "$work/consumer-usr" >/dev/null
cmake --build "$work/consumer-usr" >/dev/null
check_consumer "$work/consumer-usr/consumer"
mapfile -t files < <(dpkg -L okikaeru)
dpkg -r okikaeru >/dev/null
installed=0
dpkg-query -W -f='${Status}' okikaeru 2>/dev/null | grep -q 'install ok installed' &&
  fail "okikaeru is still installed"
for path in "${files[@]}"; do
  # Directories that other packages share stay; our own files and folders go.
  case "$path" in
    */okikaeru | */okikaeru/* | */okikaeru.1 | */libokikaeru_*) ;;
    *) continue ;;
  esac
  [ ! -e "$path" ] || fail "$path is left after dpkg -r"
done
echo "check-package: the Debian package installs, runs, builds against and removes: ok"
