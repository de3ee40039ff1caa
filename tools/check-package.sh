#!/usr/bin/env bash
# Builds okikaeru as a packager would (a compiler and CMake only, Debian's
# build flags), installs it into a prefix and builds a program against that;
# then builds the Debian packages from the committed tree in a scratch
# folder, checks them with lintian, unpacks them into a throw-away root and
# runs the program and the same consumer from there. Nothing is installed
# into or removed from this machine.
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
trap 'rm -rf "$work"' EXIT

fail() {
  echo "check-package: $*" >&2
  exit 1
}

# grep -q for the end of a pipeline: it reads all its input, so that the
# command before it is not cut off and, under pipefail, the test lost.
has() {
  grep "$@" >/dev/null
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

# The Debian packages. debian/changelog carries the project's version.
changelog_version=$(dpkg-parsechangelog -l debian/changelog -S Version)
[ "$changelog_version" = "$version" ] ||
  fail "debian/changelog is at $changelog_version, the project at $version"

# Built from the committed tree, unpacked in a scratch folder, so that
# nothing is written beside the working tree and no build folder is packed.
# The suite has just run: nocheck, which also leaves the tests unbuilt. The
# build keeps a parallelism of its own rather than a job server's.
[ -z "$(git status --porcelain)" ] ||
  echo "check-package: uncommitted changes are not in the Debian packages" >&2
debian=$work/debian
source=$debian/okikaeru-$version
mkdir -p "$source"
git archive HEAD | tar -x -C "$source"
if ! (cd "$source" && env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL \
  DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -us -uc) \
  >"$debian/build.log" 2>&1; then
  tail -40 "$debian/build.log" >&2
  fail "dpkg-buildpackage failed"
fi
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
changes=$debian/okikaeru_${version}_$arch.changes
grep -qx 'Format: 3.0 (native)' "$debian/okikaeru_$version.dsc" ||
  fail "the source package is not 3.0 (native)"
for package in okikaeru libokikaeru-dev okikaeru-dbgsym; do
  deb=$debian/${package}_${version}_$arch.deb
  [ -f "$deb" ] || fail "no $package package"
  [ "$(dpkg-deb -f "$deb" Package Version | tr '\n' ' ')" = \
    "Package: $package Version: $version " ] || fail "bad control fields in $deb"
done
program_deb=$debian/okikaeru_${version}_$arch.deb
dev_deb=$debian/libokikaeru-dev_${version}_$arch.deb

# No error and no warning; the informational tags that stay are shown.
if ! lintian -I --fail-on error,warning "$changes" >"$debian/lintian.txt" 2>&1; then
  cat "$debian/lintian.txt" >&2
  fail "lintian reports errors or warnings"
fi
grep -v 'running with root privileges' "$debian/lintian.txt" |
  sed 's/^/check-package: lintian: /' || true

# What each package holds.
dpkg-deb -c "$program_deb" | has -E '\.(h|a|cmake)$' &&
  fail "okikaeru holds files of the libraries"
dpkg-deb -c "$dev_deb" | has '/usr/bin/' && fail "libokikaeru-dev holds programs"

# The throw-away root, both packages unpacked into it.
root=$work/root
mkdir "$root"
dpkg-deb -x "$program_deb" "$root"
dpkg-deb -x "$dev_deb" "$root"
for file in usr/bin/okikaeru usr/share/man/man1/okikaeru.1.gz \
  usr/share/man/ja/man1/okikaeru.1.gz \
  usr/share/doc/okikaeru/copyright usr/share/doc/okikaeru/changelog.gz \
  usr/share/doc/libokikaeru-dev/copyright \
  usr/share/doc/libokikaeru-dev/changelog.gz \
  usr/include/okikaeru/toolbox/split_command_line.h; do
  [ -f "$root/$file" ] || fail "$file is not in the packages"
done
for library in gen shiftjis pc98 host dos; do
  compgen -G "$root/usr/lib/*/libokikaeru_$library.a" >/dev/null ||
    fail "libokikaeru_$library.a is not in libokikaeru-dev"
done
config=$(compgen -G "$root/usr/lib/*/cmake/okikaeru/okikaeruConfig.cmake") ||
  fail "the CMake package config is not in libokikaeru-dev"
head -1 "$root/usr/share/doc/okikaeru/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable form"
grep -q '^License: Expat' "$root/usr/share/doc/okikaeru/copyright" ||
  fail "no licence in the copyright file"
# A config that looks for zlib needs the package that has it.
if grep -B1 'find_dependency(ZLIB)' "$config" | has -E '^if\("(TRUE|ON|YES|Y|1)"\)'; then
  dpkg-deb -f "$dev_deb" Depends | has -E '(^|, )zlib1g-dev( |,|$)' ||
    fail "libokikaeru-dev's config asks for zlib, its Depends do not"
fi

# Debian's flags: bound at load, read-only relocations, fortified calls,
# position independent; stripped, the debug symbols in the -dbgsym package.
program=$root/usr/bin/okikaeru
readelf -dW "$program" | has 'BIND_NOW' || fail "okikaeru is not bound now"
readelf -lW "$program" | has 'GNU_RELRO' || fail "okikaeru has no RELRO"
readelf --dyn-syms -W "$program" | has '__[a-z_]*_chk' ||
  fail "okikaeru calls no fortified function"
readelf -hW "$program" | has 'Type: *DYN' || fail "okikaeru is not position independent"
readelf -SW "$program" | has -E '\.(symtab|debug_info) ' && fail "okikaeru is not stripped"
build_id=$(readelf -nW "$program" | sed -n 's/.*Build ID: *//p')
[ -n "$build_id" ] || fail "okikaeru has no build id"
dpkg-deb -c "$debian/okikaeru-dbgsym_${version}_$arch.deb" |
  has "/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug$" ||
  fail "okikaeru-dbgsym has no debug file for build id $build_id"

# The program from the root: its version and a rewrite of the sample.
[ "$("$program" --version)" = "okikaeru $version" ] ||
  fail "the packaged okikaeru --version is wrong"
mkdir "$work/run"
cp examples/sample.txt examples/sample.prs "$work/run"/
(cd "$work/run" && "$program" /Fsample.prs sample.txt </dev/null >/dev/null) ||
  fail "the packaged okikaeru failed on the sample"
cmp -s examples/sample.txt "$work/run/OKIKAERU.ORG" || fail "the backup is not the sample"
[ "$(iconv -f CP932 -t UTF-8 "$work/run/sample.txt")" = \
  "$(iconv -f CP932 -t UTF-8 examples/sample.txt |
    sed 's/猫/犬/g; s/cat/dog/g; s/ニャーニャー/ワンワン/g')" ] ||
  fail "the packaged okikaeru rewrote the sample wrong"

# The manual pages, compressed, as man shows them.
man -P cat -l "$root/usr/share/man/man1/okikaeru.1.gz" 2>/dev/null |
  has 'okikaeru - rewrite a Shift JIS' || fail "the manual page does not show"
LC_ALL=C.UTF-8 man -P cat -l "$root/usr/share/man/ja/man1/okikaeru.1.gz" 2>/dev/null |
  has 'Shift JIS のテキストファイル' || fail "the Japanese manual page does not show"

# The completion of the long options.
cmp -s "$source/completion/okikaeru" \
  "$root/usr/share/bash-completion/completions/okikaeru" ||
  fail "the bash completion is not in the okikaeru package"
bash -c "source '$root/usr/share/bash-completion/completions/okikaeru' &&
  complete -p okikaeru" >/dev/null || fail "the bash completion does not load"

# The consumer built against the root's libraries and nothing of the host's.
cmake -S tests/install/consumer -B "$work/consumer-root" \
  -DCMAKE_PREFIX_PATH="$root/usr" >/dev/null
grep -q "^okikaeru_DIR:PATH=$root/" "$work/consumer-root/CMakeCache.txt" ||
  fail "the consumer did not find the packaged config"
cmake --build "$work/consumer-root" >/dev/null
check_consumer "$work/consumer-root/consumer"
echo "check-package: the Debian packages build, pass lintian, run and build against from a throw-away root: ok"
