#!/usr/bin/env bash
# End-to-end speed of the conversion: `ventorctl convert` on generated invoice packages of
# 1,000, 10,000 and 105,000 item rows, a list of 20 packages serially and with -j 2, and the
# peers' ReportLab report beside ours on the peers' L data (5,000 invoices x 20 items), runs
# alternating. Prints wall time and peak memory (/usr/bin/time -v), medians of REPS runs.
#
#   bench/convert_bench.sh            (as root; REPS=5 by default)
#
# It installs python3-reportlab and time from Debian when they are missing, builds ventorctl
# and ventor-gen-package, and works in a temporary folder that it removes at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
REPO="$PWD"
REPS=${REPS:-5}
SHARED=${VENTOR_SHARED_DIR:-$REPO/../shared}
PY=/usr/bin/python3  # Debian's, which has python3-reportlab

missing=()
for p in python3-reportlab time poppler-utils; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVENTOR_BENCH=ON >/dev/null
cmake --build build --target ventorctl ventor-gen-package >/dev/null
CTL="$REPO/build/src/cli/ventorctl"
GEN="$REPO/build/bench/ventor-gen-package"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
HOME_DIR="$WORK/home"
mkdir -p "$HOME_DIR/brex"
cp -r "$REPO/home/SOURCEVENTOR" "$HOME_DIR/"
cp -r "$SHARED/peers" "$WORK/peers"
chmod -R u+w "$WORK/peers"

# The peers' L data and our package of it; its template also lays out the generated packages.
$PY "$WORK/peers/gen_data.py" 5000 20 "$WORK/peers/data/L" >/dev/null
$PY "$WORK/peers/csv_to_brex.py" "$WORK/peers/data/L" "$HOME_DIR/brex/L.brex" >/dev/null
sed -n '/^\[FR3\]\r\{0,1\}$/,/^\[end_fr3\]\r\{0,1\}$/p' "$HOME_DIR/brex/L.brex" | sed '1d;$d' |
  iconv -f cp1250 -t utf-8 >"$WORK/invoice.fr3"

for rows in 1000 10000 105000; do
  "$GEN" --invoices $((rows / 20)) --items 20 --template "$WORK/invoice.fr3" "$HOME_DIR/brex/gen_$rows.brex"
done
: >"$WORK/list.txt"
for k in $(seq 1 20); do
  "$GEN" --invoices 250 --items 20 --seed "$k" --template "$WORK/invoice.fr3" "$HOME_DIR/brex/list_$k.brex"
  printf 'list_%s\r\n' "$k" >>"$WORK/list.txt"
done

# measure NAME COMMAND...: one run; appends "NAME wall_s peak_kb cpu_s" to $WORK/runs.
measure() {
  local name=$1; shift
  /usr/bin/time -v -o "$WORK/time.txt" "$@" >/dev/null 2>"$WORK/stderr.txt" ||
    { echo "failed: $name" >&2; cat "$WORK/stderr.txt" >&2; exit 1; }
  awk -v n="$name" '
    /Elapsed \(wall clock\)/ { t = $NF; k = split(t, p, ":"); s = 0; for (i = 1; i <= k; i++) s = s * 60 + p[i] }
    /Maximum resident set size/ { m = $NF }
    /User time|System time/ { c += $NF }
    END { printf "%s %.3f %d %.3f\n", n, s, m, c }' "$WORK/time.txt" >>"$WORK/runs"
}

median() {  # NAME COLUMN -> the median of that column of NAME's runs
  awk -v n="$1" -v c="$2" '$1 == n { print $c }' "$WORK/runs" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

: >"$WORK/runs"
for r in $(seq 1 "$REPS"); do
  for rows in 1000 10000 105000; do
    measure "gen_$rows" "$CTL" --home "$HOME_DIR" convert "$HOME_DIR/brex/gen_$rows.brex" -o "$WORK/gen_$rows.pdf"
  done
  rm -rf "$HOME_DIR/pdf"
  measure "list_j1" "$CTL" --home "$HOME_DIR" convert --list "$WORK/list.txt" --out-subfolder pdf
  rm -rf "$HOME_DIR/pdf"
  measure "list_j2" "$CTL" --home "$HOME_DIR" convert --list "$WORK/list.txt" --out-subfolder pdf -j 2
  # The peers' report and ours on the same data, one after the other.
  (cd "$WORK/peers" && measure "reportlab_L" $PY rl_report.py data/L "$WORK/rl_L.pdf")
  measure "ventor_L" "$CTL" --home "$HOME_DIR" convert "$HOME_DIR/brex/L.brex" -o "$WORK/ventor_L.pdf"
done

pages() { pdfinfo "$1" 2>/dev/null | awk '/^Pages:/ { print $2 }'; }
echo
echo "ventorctl convert, median of $REPS runs ($(nproc) cores)"
printf '%-34s %10s %10s %8s %10s %8s\n' "run" "wall s" "peak MB" "pages" "rows/s" "cpu s"
row() {  # NAME LABEL ROWS PDF
  awk -v l="$2" -v w="$(median "$1" 2)" -v m="$(median "$1" 3)" -v r="$3" -v p="$4" -v c="$(median "$1" 4)" \
    'BEGIN { printf "%-34s %10.2f %10.0f %8s %10.0f %8.2f\n", l, w, m / 1024, p, r / w, c }'
}
for rows in 1000 10000 105000; do
  row "gen_$rows" "package of $rows item rows" "$rows" "$(pages "$WORK/gen_$rows.pdf")"
done
row list_j1 "list of 20 x 5,000 rows, -j 1" 100000 "20 PDFs"
row list_j2 "list of 20 x 5,000 rows, -j 2" 100000 "20 PDFs"
awk -v a="$(median list_j1 2)" -v b="$(median list_j2 2)" -v c="$(median list_j1 4)" \
  'BEGIN { printf "-j 1 / -j 2 wall time: %.2f (-j 1 keeps %.2f of the %d cores busy)\n", a / b, c / a, '"$(nproc)"' }'
echo
echo "The peers' L report (5,000 invoices, 100,000 items), alternating runs"
row reportlab_L "ReportLab (rl_report.py)" 100000 "$(pages "$WORK/rl_L.pdf")"
row ventor_L "ventorctl convert L.brex" 100000 "$(pages "$WORK/ventor_L.pdf")"
awk -v a="$(median reportlab_L 2)" -v b="$(median ventor_L 2)" \
  'BEGIN { printf "ReportLab / ventorctl wall time: %.2f\n", a / b }'
awk -v a="$(stat -c %s "$WORK/rl_L.pdf")" -v b="$(stat -c %s "$WORK/ventor_L.pdf")" \
  'BEGIN { printf "PDF bytes: ReportLab %d, ventorctl %d (%+.1f %%)\n", a, b, (b - a) * 100 / a }'
