#!/usr/bin/env bash
# Whole-run comparison of okikaeru with GNU sed, perl, cp and cat on a
# generated Shift JIS sample, plus okikaeru's peak memory.
#
# usage: bench/compare.sh [options] [DIR ...]
#   Runs once in a fresh directory under /dev/shm, and once more in a fresh
#   directory inside each DIR given (for example one on the work disk).
#   --okikaeru PATH     the binary (default: build/utility/okikaeru in the repo)
#   --make-sample PATH  the generator (default: build/bench/make_sample, else
#                       compiled from bench/make_sample.cc into the work dir);
#                       the checks of the bigram lists need reference_pass
#                       beside it
#   --megabytes N       size of the sample (default 200)
#   --runs N            timed runs per command (default 5)
#   --rounds N          rounds of okikaeru against cp, one of each command
#                       per round (default 15; 0 skips them)
#   --big               also measure okikaeru's peak memory on a 2 GB sample
#   --no-shm            skip the /dev/shm run
#   --keep              keep the work directories
#   --json-dir DIR      where to put the hyperfine JSON files (default: the
#                       work directory, kept only with --keep)
#
# sed and perl substitute byte-wise, without the character-boundary rule
# okikaeru keeps; for timing that does not matter. okikaeru flushes what it
# writes, and its target is flushed before each of its runs, as a file that
# has been on the disk a while would be; cp's copy is timed with and without
# a flush of it.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
okikaeru="$repo/build/utility/okikaeru"
make_sample=""
megabytes=200
runs=5
rounds=15
big=0
use_shm=1
keep=0
json_dir=""
dirs=()

while (($#)); do
  case "$1" in
    --okikaeru) okikaeru=$2; shift 2 ;;
    --make-sample) make_sample=$2; shift 2 ;;
    --megabytes) megabytes=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --big) big=1; shift ;;
    --no-shm) use_shm=0; shift ;;
    --keep) keep=1; shift ;;
    --json-dir) json_dir=$2; shift 2 ;;
    -h|--help) sed -n '2,25p' "${BASH_SOURCE[0]}"; exit 0 ;;
    -*) echo "compare.sh: unknown option $1" >&2; exit 2 ;;
    *) dirs+=("$1"); shift ;;
  esac
done

for tool in hyperfine perl sed /usr/bin/time; do  # tools/install-deps.sh --bench
  command -v "$tool" >/dev/null || { echo "compare.sh: $tool is missing" >&2; exit 1; }
done

# The runs happen in other directories.
case "$okikaeru" in /*) ;; *) okikaeru="$PWD/$okikaeru" ;; esac
case "$make_sample" in /*|"") ;; *) make_sample="$PWD/$make_sample" ;; esac
have_okikaeru=0
if [[ -x "$okikaeru" ]]; then
  have_okikaeru=1
else
  echo "compare.sh: no okikaeru binary at $okikaeru; timing the others only" >&2
fi

work_dirs=()
cleanup() {
  if ((!keep)); then
    for d in "${work_dirs[@]}"; do rm -rf -- "$d"; done
  fi
  return 0
}
trap cleanup EXIT

# The generator: given, built with the project, or compiled here once.
if [[ -z "$make_sample" ]]; then
  if [[ -x "$repo/build/bench/make_sample" ]]; then
    make_sample="$repo/build/bench/make_sample"
  else
    tool_dir=$(mktemp -d)
    work_dirs+=("$tool_dir")
    make_sample="$tool_dir/make_sample"
    c++ -O2 -std=c++20 -o "$make_sample" "$repo/bench/make_sample.cc"
  fi
fi

# The plain reading of the rules, built beside the generator.
reference_pass="$(dirname "$make_sample")/reference_pass"

# Prints "Maximum resident set size" (kB) and wall time of one okikaeru run
# on the cores given ("all", "1" or "2"); with a check, also whether the
# result equals sed's on the sample (sed:SCRIPT) or the plain reading's of
# the rules (reference, or reference:MEGABYTES for the lines that begin in
# the first MEGABYTES of the sample, where a sed script of the pairs would
# take hours).
peak_memory() {
  local pairs=$1 sample=$2 check=${3:-} cores=${4:-all}
  local on=()
  case "$cores" in
    1) on=(taskset -c 0) ;;
    2) on=(taskset -c 0,1) ;;
  esac
  if ((${#on[@]})) && ! command -v taskset >/dev/null; then
    return 0
  fi
  cp "$sample" t.txt
  rm -f OKIKAERU.ORG 'OKIKAERU.$$$'
  /usr/bin/time -v "${on[@]}" "$okikaeru" "/F$pairs" t.txt </dev/null >/dev/null 2>time.txt || true
  local rss wall size
  size=$(($(stat -c %s "$sample") >> 20))
  rss=$(sed -n 's/^\s*Maximum resident set size (kbytes): //p' time.txt)
  wall=$(sed -n 's/^\s*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' time.txt)
  printf '  okikaeru /F%-21s on %-13s %5s MB, %3s cores: peak RSS %8s kB, wall %s\n' \
    "$pairs" "$(basename "$sample")" "$size" "$cores" "$rss" "$wall"
  case "$check" in
    sed:*)
      LC_ALL=C sed -f "${check#sed:}" "$sample" > expected.txt
      if cmp -s t.txt expected.txt; then
        echo "    the result equals sed's byte for byte"
      else
        echo "    the result differs from sed's" \
          "(sed also matches where an occurrence starts on a second byte)"
      fi
      ;;
    reference*)
      local megabytes=${check#reference}
      if [[ ! -x "$reference_pass" ]]; then
        echo "    not checked: no $reference_pass"
        return 0
      fi
      "$reference_pass" "$pairs" "$sample" expected.txt ${megabytes#:}
      local lines=${megabytes#:}
      lines=${lines:+the lines of the first $lines MB}
      if cmp -s -n "$(stat -c %s expected.txt)" t.txt expected.txt; then
        echo "    the result equals the plain reading's byte for byte" \
          "(${lines:-all lines})"
      else
        echo "    THE RESULT DIFFERS FROM THE PLAIN READING'S"
      fi
      ;;
  esac
  rm -f expected.txt
}

# The same for a preview of 20 pairs, with the size of its diff.
peak_memory_dry_run() {
  cp "$1" t.txt
  rm -f OKIKAERU.ORG 'OKIKAERU.$$$'
  /usr/bin/time -v "$okikaeru" --dry-run /Fpairs20.prs t.txt </dev/null \
    >change.diff 2>time.txt || true
  local rss wall
  rss=$(sed -n 's/^\s*Maximum resident set size (kbytes): //p' time.txt)
  wall=$(sed -n 's/^\s*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' time.txt)
  printf '  okikaeru --dry-run /Fpairs20.prs on %-13s: peak RSS %8s kB, wall %s, diff %s MB\n' \
    "$(basename "$1")" "$rss" "$wall" "$(($(stat -c %s change.diff) >> 20))"
  rm -f change.diff
}

# A fresh target, on the disk as a file that has been there for a while
# would be: else okikaeru's flush of its backup would wait for cp's copy.
prepare_target() {
  cp "${1:-sample.txt}" t.txt
  sync t.txt
  rm -f OKIKAERU.ORG 'OKIKAERU.$$$'
}

# Milliseconds of wall time that one command takes.
wall_ms() {
  local start end
  start=$(date +%s%N)
  "$@" </dev/null >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

# okikaeru with 1 and 20 pairs, a pair that never occurs (the reading and
# writing alone, on all cores and on one), the chain of 20 pairs and the
# chain of 20 words (on all cores and on one), 20 pairs
# on the same text with LF line ends, and 20 pairs, the chain and the 1,000
# and 16,383 bigram pairs on one, two and all cores; cp and cp with a flush
# of its copy: one after the other in every round, so that a machine whose
# speed drifts slows them alike. Prints the medians and the median of each
# round's ratio to cp and to cp with the flush; the LF-only run is also put
# against the CR LF one. okikaeru flushes what it writes before it replaces
# anything, cp does not.
rounds_against_cp() {
  local r one_core=() two_cores=()
  if command -v taskset >/dev/null && (($(nproc) > 2)); then
    one_core=(taskset -c 0)
    two_cores=(taskset -c 0,1)
  fi
  # Name, target, pairs, cores: okikaeru's runs of a round.
  local runs=(
    "pairs1|sample.txt|pairs1.prs|all"
    "nothing|sample.txt|pairsnone.prs|all"
    "nothing 1 core|sample.txt|pairsnone.prs|1"
    "pairs20|sample.txt|pairs20.prs|all"
    "chain|sample.txt|pairschain.prs|all"
    "pairs20 LF|sample_lf.txt|pairs20.prs|all"
    "pairs20 2 cores|sample.txt|pairs20.prs|2"
    "pairs20 1 core|sample.txt|pairs20.prs|1"
    "chain 2 cores|sample.txt|pairschain.prs|2"
    "chain 1 core|sample.txt|pairschain.prs|1"
    "word chain|sample.txt|pairswordchain.prs|all"
    "word chain 1 core|sample.txt|pairswordchain.prs|1"
    "bigrams1000|sample.txt|pairsbigram1000.prs|all"
    "bigrams1000 2 cores|sample.txt|pairsbigram1000.prs|2"
    "bigrams1000 1 core|sample.txt|pairsbigram1000.prs|1"
    "bigrams16383|sample.txt|pairsbigram16383.prs|all"
    "bigrams16383 2 cores|sample.txt|pairsbigram16383.prs|2"
    "bigrams16383 1 core|sample.txt|pairsbigram16383.prs|1"
  )
  local names=() run
  for run in "${runs[@]}"; do
    names+=("okikaeru ${run%%|*}")
  done
  for ((r = 0; r < rounds; r++)); do
    rm -f out.txt
    local c s times=() name target pairs cores on
    c=$(wall_ms cp sample.txt out.txt)
    rm -f out.txt
    s=$(wall_ms sh -c 'cp sample.txt out.txt && sync out.txt')
    for run in "${runs[@]}"; do
      IFS='|' read -r name target pairs cores <<<"$run"
      on=()
      case "$cores" in
        1) on=("${one_core[@]}") ;;
        2) on=("${two_cores[@]}") ;;
      esac
      prepare_target "$target"
      times+=("$(wall_ms "${on[@]}" "$okikaeru" "/F$pairs" t.txt)")
    done
    echo "$c $s ${times[*]}"
  done | LC_ALL=C perl -e '
    # Each round: cp, cp with its flush, then the okikaeru runs (ms).
    my @names = ("", "", @ARGV);
    my @rounds = map { [split] } <STDIN>;
    sub median { my @v = sort { $a <=> $b } @_; my $n = @v;
      return $n % 2 ? $v[$n / 2] : ($v[$n / 2 - 1] + $v[$n / 2]) / 2; }
    sub column { my $i = shift; return map { $_->[$i] } @rounds; }
    sub ratios { my ($i, $to) = @_; return map { $_->[$i] / $_->[$to] } @rounds; }
    printf "  %-30s %9s %8s %8s %8s %12s\n", "command", "median s", "x cp",
      "best x", "worst x", "x cp+flush";
    printf "  %-30s %9.3f %8.2f\n", "cp", median(column(0)) / 1000, 1;
    printf "  %-30s %9.3f %8.2f\n", "cp, then sync out.txt",
      median(column(1)) / 1000, median(ratios(1, 0));
    for my $i (2 .. $#names) {
      my @r = sort { $a <=> $b } ratios($i, 0);
      printf "  %-30s %9.3f %8.2f %8.2f %8.2f %12.2f\n", $names[$i],
        median(column($i)) / 1000, median(@r), $r[0], $r[-1],
        median(ratios($i, 1));
    }
    printf "  LF-only against CR LF, 20 pairs: %.2f x\n", median(ratios(7, 5));' \
    "${names[@]}"
}

report() {
  LC_ALL=C perl -MJSON::PP -e '
    local $/; open my $f, "<", $ARGV[0] or die; my $j = decode_json(<$f>);
    my %m = map { $_->{command} => $_->{median} } @{$j->{results}};
    my $cp = $m{"cp"}; my $mb = $ARGV[1];
    printf "  %-22s %10s %10s %9s\n", "command", "median s", "x cp", "MB/s";
    for my $r (@{$j->{results}}) {
      printf "  %-22s %10.3f %10.2f %9.0f\n", $r->{command}, $r->{median},
        $r->{median} / $cp, $mb / $r->{median};
    }' "$1" "$2"
}

run_in() {
  local work=$1
  work_dirs+=("$work")
  cd "$work"
  echo "== $work"
  "$make_sample" "$work" "$megabytes" >/dev/null
  # The same text with LF line ends (no second byte of Shift JIS is a CR).
  tr -d '\r' < sample.txt > sample_lf.txt
  local bytes
  bytes=$(stat -c %s sample.txt)
  echo "  sample.txt: $bytes bytes"

  local args=(--runs "$runs" --warmup 1 --style basic)
  local oki_prepare="cp sample.txt t.txt && sync t.txt && rm -f OKIKAERU.ORG 'OKIKAERU.\$\$\$'"
  if ((have_okikaeru)); then
    args+=(-n "okikaeru pairs1" --prepare "$oki_prepare"
           "'$okikaeru' /Fpairs1.prs t.txt </dev/null")
    args+=(-n "okikaeru pairs20" --prepare "$oki_prepare"
           "'$okikaeru' /Fpairs20.prs t.txt </dev/null")
    # The preview of the same run, its diff kept as a file; it exits 1
    # when something would change, as diff does.
    args+=(-n "okikaeru --dry-run pairs20" --prepare "$oki_prepare && rm -f change.diff"
           "'$okikaeru' --dry-run /Fpairs20.prs t.txt </dev/null >change.diff; test \$? -le 1")
  fi
  local n
  for n in 1 20; do
    args+=(-n "sed pairs$n" --prepare "rm -f out.txt"
           "LC_ALL=C sed -f pairs$n.sed sample.txt > out.txt")
  done
  for n in 1 20; do
    args+=(-n "perl pairs$n" --prepare "rm -f out.txt"
           "LC_ALL=C perl -p pairs$n.pl sample.txt > out.txt")
  done
  args+=(-n "cp" --prepare "rm -f out.txt" "cp sample.txt out.txt")
  args+=(-n "cp, then sync out.txt" --prepare "rm -f out.txt"
         "cp sample.txt out.txt && sync out.txt")
  args+=(-n "cat" --prepare "true" "cat sample.txt > /dev/null")

  local json="$work/compare.json"
  if [[ -n "$json_dir" ]]; then
    mkdir -p "$json_dir"
    json="$json_dir/compare-$(basename "$work").json"
  fi
  hyperfine "${args[@]}" --export-json "$json" >/dev/null
  echo "  medians of $runs runs (hyperfine JSON: $json)"
  report "$json" "$(perl -e "print $bytes / 1048576")"

  if ((have_okikaeru && rounds > 0)); then
    echo "  $rounds rounds of okikaeru and cp side by side (x cp: the median"
    echo "  of the rounds' ratios)"
    rounds_against_cp
  fi

  if ((have_okikaeru)); then
    echo "  peak memory"
    peak_memory pairs1.prs sample.txt sed:pairs1.sed
    peak_memory pairs20.prs sample.txt sed:pairs20.sed
    peak_memory pairs20.prs sample_lf.txt
    local cores
    for cores in all 2 1; do
      peak_memory pairschain.prs sample.txt sed:pairschain.sed "$cores"
      peak_memory pairswordchain.prs sample.txt sed:pairswordchain.sed "$cores"
      peak_memory pairsbigram1000.prs sample.txt reference "$cores"
      peak_memory pairsbigram16383.prs sample.txt reference:16 "$cores"
    done
    peak_memory_dry_run sample.txt
    if ((big)); then
      "$make_sample" "$work/big" 2048 >/dev/null
      peak_memory pairs1.prs big/sample.txt
      peak_memory pairs20.prs big/sample.txt
      peak_memory pairschain.prs big/sample.txt
      rm -rf big
    fi
    rm -f t.txt OKIKAERU.ORG 'OKIKAERU.$$$'
  fi
  # The ways of copying the pass could take for what no pair touches.
  local copy_ways
  copy_ways="$(dirname "$make_sample")/copy_ways"
  if [[ -x "$copy_ways" ]]; then
    echo "  copying the sample (bench/copy_ways.cc)"
    "$copy_ways" sample.txt "$work"
    if command -v taskset >/dev/null && (($(nproc) > 2)); then
      # What a run on one core pays before it looks at a byte.
      echo "  the same on one core"
      taskset -c 0 "$copy_ways" sample.txt "$work"
    fi
  fi
  rm -f out.txt change.diff
  cd - >/dev/null
}

if ((use_shm)); then
  run_in "$(mktemp -d /dev/shm/okikaeru-bench.XXXXXX)"
fi
for d in "${dirs[@]}"; do
  mkdir -p "$d"
  run_in "$(mktemp -d "$(cd "$d" && pwd)/okikaeru-bench.XXXXXX")"
done
