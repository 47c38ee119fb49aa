#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, build-fuzz/) and runs them, one after another or
# a few at a time. Smoke run in CI: scripts/fuzz.sh --seconds 15. Long run: see fuzz/README.md.
#
#   scripts/fuzz.sh [--seconds N] [--jobs J] [--no-build] [TARGET...]
#
# TARGET is a name without the "fuzz_" prefix (string, settings, ...); none means all. The
# corpus of each target grows in build-fuzz/corpus/TARGET between runs; findings (crashes,
# hangs, leaks, sanitizer reports, broken checks) are kept in build-fuzz/findings/TARGET/
# and make the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=15
jobs=1
build=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --no-build) build=0; shift ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done

dir=build-fuzz
if [ "$build" = 1 ]; then
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DVENTOR_FUZZ=ON -DVENTOR_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$dir" --target fuzz_all
fi
if [ ${#targets[@]} -eq 0 ]; then
  while read -r name; do
    [ -n "$name" ] && targets+=("${name#fuzz_}")
  done <"$dir/fuzz/targets.txt"
fi

# Files the targets write go to memory where it can: the settings and registry writers flush
# every file to disk, which would make those targets crawl.
scratch=$(mktemp -d "$( [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/ventor-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

run_one() {
  local t="$1" exe="$dir/fuzz/fuzz_$1"
  local corpus="$dir/corpus/$t" seeds="$scratch/seeds-$t" findings="$dir/findings/$t"
  mkdir -p "$corpus" "$findings" "$scratch/tmp-$t"
  python3 fuzz/make_corpus.py "$t" "$seeds"
  # Inputs as long as the target's files get in practice, so that runs stay quick; the limits
  # cases of bench/limits.sh cover the huge ones.
  local maxlen
  case "$t" in
    datetime) maxlen=256 ;;
    string) maxlen=4096 ;;
    settings|registry_store|structure_lines) maxlen=8192 ;;
    message|data_area) maxlen=16384 ;;
    *) maxlen=65536 ;;
  esac
  local dict=()
  [ -f "fuzz/dict/$t.dict" ] && dict=(-dict="fuzz/dict/$t.dict")
  # -timeout: one input taking longer is a hang; -rss_limit_mb: a runaway allocation is a finding.
  if TMPDIR="$scratch/tmp-$t" ASAN_OPTIONS=detect_leaks=1 "$exe" "$corpus" "$seeds" "${dict[@]}" -max_len="$maxlen" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
      -print_final_stats=1 -artifact_prefix="$findings/" >"$dir/fuzz-$t.log" 2>&1; then
    echo "fuzz_$t: $(grep -E '^(Done|stat::number_of_executed_units)' "$dir/fuzz-$t.log" | tail -1)"
  else
    echo "fuzz_$t: FINDING, see $dir/fuzz-$t.log and $findings/" >&2
    grep -E 'ERROR|SUMMARY|check failed|runtime error' "$dir/fuzz-$t.log" | head -5 >&2
    return 1
  fi
}

failed=0
running=0
for t in "${targets[@]}"; do
  if [ ! -x "$dir/fuzz/fuzz_$t" ]; then
    echo "no fuzz target fuzz_$t" >&2
    failed=1
    continue
  fi
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
