#!/usr/bin/env bash
# Conversions killed at random moments leave no half-written PDF: every PDF present under its
# final name is whole (qpdf --check), a temporary file is never taken for a PDF, and the next
# conversion into the same folder converts every package and removes what the killed one left.
#
#   kill_conversion.sh VENTORCTL SOURCE_DIR [ROUNDS]
set -euo pipefail
ctl=$1
src=$2
rounds=${3:-16}

work=$(mktemp -d "${TMPDIR:-/tmp}/ventor-kill.XXXXXX")
trap 'rm -rf "$work"' EXIT
home=$work/home
export VENTOR_REGISTRY_DIR=$work/registry
mkdir -p "$home/brex"
cp -r "$src/home/SOURCEVENTOR" "$home/"

# Sixteen packages (the demos four times over), in a plain list and in a list with passwords.
for i in 1 2 3 4; do
  for d in faktura cenik dodaci_list priklad; do
    cp "$src/home/brex/$d.brex" "$home/brex/$d$i.brex"
    printf '%s\r\n' "$d$i" >>"$home/brex/seznam.txt"
    printf '%s\xabvlastnik\xbb\x87heslo\x86\r\n' "$d$i" >>"$home/brex/chranene.txt"
  done
done

convert() {  # convert ROUND: the command of a round, alternating lists and worker counts
  local list=seznam.txt protect=()
  if [ $(($1 % 2)) = 1 ]; then list=chranene.txt; protect=(--protected); fi
  "$ctl" --home "$home" convert --list "$home/brex/$list" --out-subfolder pdf "${protect[@]}" -j $(($1 % 3 + 1))
}

pdfs() {  # how many PDFs the output folder holds
  local n=0 f
  for f in "$home"/pdf/*.pdf; do [ -e "$f" ] && n=$((n + 1)); done
  echo "$n"
}

check_pdfs() {  # every PDF under its final name opens whole
  local f status
  for f in "$home"/pdf/*.pdf; do
    [ -e "$f" ] || continue
    status=0
    qpdf --password=heslo --check "$f" >/dev/null 2>&1 || status=$?
    if [ "$status" != 0 ]; then
      echo "round $1: $(basename "$f") is not a whole PDF (qpdf --check exit $status)" >&2
      return 1
    fi
  done
}

# A whole run first: it must convert everything, and its length sets the range of kill times.
start=$(date +%s%N)
convert 0 >/dev/null 2>&1 || { echo "the conversion fails without a kill" >&2; exit 1; }
span_ms=$((($(date +%s%N) - start) / 1000000))
[ "$(pdfs)" = 16 ] || { echo "the conversion did not write 16 PDFs" >&2; exit 1; }
check_pdfs 0

killed_with_pdfs=0
for round in $(seq 1 "$rounds"); do
  rm -rf "$home/pdf"
  # Each round in its own process group, so that worker processes die with the parent.
  setsid bash -c "$(declare -f convert); ctl='$ctl' home='$home'; convert $round" >/dev/null 2>&1 &
  pid=$!
  sleep "$(awk -v s="$span_ms" -v r="$RANDOM" 'BEGIN { printf "%.3f", s * r / 32768 / 1000 }')"
  kill -KILL -- "-$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  check_pdfs "$round"
  n=$(pdfs)
  if [ "$n" -gt 0 ] && [ "$n" -lt 16 ]; then killed_with_pdfs=$((killed_with_pdfs + 1)); fi
  # What a kill left behind does not stop the next conversion.
  convert "$round" >"$work/out" 2>&1 || { echo "round $round: the conversion after a kill fails" >&2; cat "$work/out" >&2; exit 1; }
  [ "$(pdfs)" = 16 ] || { echo "round $round: not all PDFs after a kill" >&2; exit 1; }
  check_pdfs "$round"
  # Nor does it stay: the next conversion removed the killed one's temporaries.
  left=$(find "$home/pdf" "$home/brex_tmp" -mindepth 1 -name '.~vt*' | head -3)
  [ -z "$left" ] || { echo "round $round: left behind: $left" >&2; exit 1; }
done
echo "$rounds conversions killed ($killed_with_pdfs in the middle of the list); every PDF left was whole"
