#!/usr/bin/env bash
# Huge and pathological inputs, generated at run time: each case must either work within
# bounded memory or stop with a clear error, and never take the machine down. Every case
# runs under an address-space limit (LIMITS_MEM_MB, default 3072) and a time limit
# (LIMITS_SECONDS, default 900); the table gives the time, the peak memory and the outcome.
#
#   bench/limits.sh [CASE...]        (after building build/; LIMITS_BUILD to use another)
#
# Cases: settings-line registry-keys message-line template-objects template-deep expr-deep
# expr-long pages-100k pages-100k-txt pages-100k-csv pages-100k-html data-line data-rows
# package-big package-1g tables-10k tables-256
set -uo pipefail
cd "$(dirname "$0")/.."
export LIMITS_BUILD=${LIMITS_BUILD:-build}
build=$LIMITS_BUILD
mem=${LIMITS_MEM_MB:-3072}
seconds=${LIMITS_SECONDS:-900}
driver="$build/bench/ventor-limits"
[ -x "$driver" ] || { echo "build $driver first (cmake --build $build --target ventor-limits)" >&2; exit 2; }

cases=("$@")
[ ${#cases[@]} -eq 0 ] && cases=(settings-line registry-keys message-line template-objects template-deep expr-deep
                                  expr-long pages-100k pages-100k-txt pages-100k-csv pages-100k-html data-line
                                  data-rows package-big package-1g tables-10k tables-256)
work=$(mktemp -d "${TMPDIR:-/tmp}/ventor-limits.XXXXXX")
trap 'rm -rf "$work"' EXIT

printf '%-18s %10s %9s %10s  %s\n' case input time peak outcome
failed=0
for c in "${cases[@]}"; do
  dir="$work/$c"
  args=$(python3 bench/limits/generate.py "$c" "$dir") || { failed=1; continue; }
  input=$(du -sm "$dir" | cut -f1)
  # A case may run a whole conversion through ventorctl instead of the driver.
  run=("$driver")
  if [[ "$args" == ventorctl* ]]; then run=("$build/src/cli/ventorctl"); args=${args#ventorctl }; fi
  # GNU time reports the peak resident size of the case; prlimit caps its address space.
  out=$( { /usr/bin/time -f 'TIME %e %M' prlimit --as=$((mem * 1024 * 1024)) \
             timeout "$seconds" "${run[@]}" $args; } 2>"$dir/stderr" )
  status=$?
  read -r _ secs kb < <(grep '^TIME' "$dir/stderr" | tail -1)
  if [ "$status" -eq 0 ] && [ "${run[0]}" != "$driver" ]; then
    outcome="ok: $(pdfinfo "$dir"/*.pdf 2>/dev/null | awk '/^Pages:/ { print $2 }') pages, PDF of $(du -k "$dir"/*.pdf | cut -f1) KB"
  elif [ "$status" -eq 1 ] && [ "${run[0]}" != "$driver" ] && grep -q '^Ventor: ' "$dir/stderr"; then
    outcome="error: $(grep '^Ventor: ' "$dir/stderr" | tail -1)"
  elif [ "$status" -eq 0 ] || { [ "$status" -eq 1 ] && [[ "$out" == error:* ]]; }; then
    outcome="$out"
  else
    outcome="FAILED (exit $status): $(grep -v '^TIME' "$dir/stderr" | tail -2 | tr '\n' ' ')"
    failed=1
  fi
  # A conversion leaves nothing in the temporary package folder of its program folder.
  left=$(find "$dir/home/brex_tmp" -mindepth 1 2>/dev/null | wc -l)
  [ "$left" -gt 0 ] && { outcome="$outcome; LEFT $left files in brex_tmp"; failed=1; }
  printf '%-18s %8s MB %8ss %7s MB  %s\n' "$c" "$input" "${secs:-?}" "$(( ${kb:-0} / 1024 ))" "$outcome"
  rm -rf "$dir"
done
exit "$failed"
