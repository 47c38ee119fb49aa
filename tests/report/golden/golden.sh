#!/usr/bin/env bash
# Golden text snapshots of whole conversions: every template of the shared fixtures with its
# data package, and every demo package of home/brex/, converted to PDF by ventorctl. Each
# snapshot (tests/report/golden/<set>-<package>.txt) holds the page count and the text as
# `pdftotext -layout` reads it, page by page, so that a change of the output shows as a
# readable diff. The date and time of the run are masked (DNES, ČAS).
#
#   golden.sh VENTORCTL SOURCE_DIR SHARED_DIR            compare; a difference fails
#   golden.sh --update VENTORCTL SOURCE_DIR SHARED_DIR   write the snapshots anew
#
# After a change that alters the output on purpose, update them with
#   cmake --build build --target update-golden
# and commit the new snapshots with the change, saying why in the message.
set -euo pipefail
update=0
if [ "${1:-}" = --update ]; then update=1; shift; fi
ctl=$1
src=$2
shared=$3
expected=$src/tests/report/golden

work=$(mktemp -d "${TMPDIR:-/tmp}/ventor-golden.XXXXXX")
trap 'rm -rf "$work"' EXIT
home=$work/home
mkdir -p "$home/brex" "$work/out"
cp -r "$src/home/SOURCEVENTOR" "$home/"

# The date and time as the reports print them (Czech formats), for every minute of the run.
stamps=$work/stamps
stamp() {
  date +%d.%m.%Y >>"$stamps"
  date +%-d.%-m.%Y >>"$stamps"
  date +%H:%M >>"$stamps"
}

snapshot() {  # snapshot SET PACKAGE: the snapshot's text on standard output
  local set=$1 package=$2 name pdf status
  name=$(basename "$package" .brex)
  pdf=$work/out/$set-$name.pdf
  status=0
  env -u VENTOR_HOME -u VENTOR_LOCALE -u VENTOR_PACKAGE_LOCALE -u VENTOR_FILE_FOLDERS -u VENTOR_MAX_TABLES \
    VENTOR_REGISTRY_DIR="$work/registry" \
    "$ctl" --home "$home" --locale cs_CZ convert "$package" -o "$pdf" >/dev/null 2>"$work/stderr" || status=$?
  if [ "$status" != 0 ]; then
    echo "Převod selhal (status $status):"
    cat "$work/stderr"
    return
  fi
  # A PDF that qpdf has to repair or warns about fails the snapshot too.
  qpdf --check "$pdf" >"$work/check" 2>&1 || { echo "qpdf --check selhal:"; cat "$work/check"; }
  echo "Stran: $(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')"
  # Pages end with a form feed; each page gets a heading line instead.
  pdftotext -layout -enc UTF-8 "$pdf" - |
    awk 'BEGIN { RS = "\f" } { printf "=== strana %d\n%s", NR, $0 }'
}

mask() {  # replaces the run's dates and times read from the stamps
  local text
  text=$(cat)
  while read -r s; do
    case $s in
      *:*) text=${text//$s/ČAS} ;;
      *) text=${text//$s/DNES} ;;
    esac
  done < <(sort -u "$stamps")
  printf '%s\n' "$text"
}

packages=()
for p in "$shared"/fixtures/fr3/*.brex; do packages+=("fixture:$p"); done
for p in "$src"/home/brex/*.brex; do packages+=("demo:$p"); done

failed=0
for entry in "${packages[@]}"; do
  set=${entry%%:*}
  package=${entry#*:}
  name=$(basename "$package" .brex)
  file=$expected/$set-$name.txt
  : >"$stamps"
  stamp
  text=$(snapshot "$set" "$package")
  stamp
  text=$(printf '%s\n' "$text" | mask)
  if [ "$update" = 1 ]; then
    printf '%s\n' "$text" >"$file"
    echo "zapsáno: ${file#"$src"/}"
  elif [ ! -f "$file" ]; then
    echo "chybí snímek ${file#"$src"/} (golden.sh --update ho zapíše)" >&2
    failed=1
  elif ! diff -u --label "očekáváno: $set-$name.txt" --label "nyní" "$file" <(printf '%s\n' "$text") >"$work/diff"; then
    cat "$work/diff" >&2
    failed=1
  fi
done
if [ "$failed" = 1 ]; then
  echo "Výstup se liší od snímků. Je-li změna úmyslná: cmake --build build --target update-golden" >&2
fi
exit "$failed"
