#!/usr/bin/env bash
# Latency of a job notice: from starting `ventorctl notify --wait` to the preview being asked
# for in the running print manager, for the worked example package (an invoice of two tables).
# `--wait` returns once the preview has been shown (the window answers 'O' from the preview
# presenter), so each figure is the whole road: ventorctl's start, the record, the socket, the
# window's queue, the package's load into the database, the template and the fill, and
# ventorctl's end. The print manager runs on the offscreen platform with the preview it has
# installed; the first notice is a warm-up and is not counted.
#
#   bench/notify_bench.sh            (RUNS=30 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${RUNS:-30}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target ventor ventorctl >/dev/null
work="$(mktemp -d)"
mkdir -p "$work/home/brex" && cp -r home/SOURCEVENTOR "$work/home/"
cp tests/fixtures/packages/worked_example.brex "$work/home/brex/faktura.brex"
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run" VENTOR_REGISTRY_DIR="$work/registry" QT_QPA_PLATFORM=offscreen \
  VENTOR_MESSAGES=console VENTOR_PROGRAM="$PWD/build/src/app/ventor"
ctl="$PWD/build/src/cli/ventorctl"
home="$work/home/"
notify() { "$ctl" --home "$home" notify --command 1 --folder "$home/brex/" --file faktura.brex --wait "$@"; }
stop() {
  printf '' >"$work/empty.txt"
  "$ctl" --home "$home" notify --command 3 --folder "$work/" --file empty.txt --out-subfolder pdf --wait || true
  sock=$("$ctl" --home "$home" notify --socket)
  for _ in $(seq 100); do [ -e "$sock" ] || break; sleep 0.05; done  # it stores its place as it ends
  rm -rf "$work"
}
trap stop EXIT

notify --start  # starts the print manager; warm-up
times=()
for ((i = 0; i < RUNS; i++)); do
  start=$(date +%s%N)
  notify
  end=$(date +%s%N)
  times+=($(( (end - start) / 100000 )))
done
sorted=($(printf "%s\n" "${times[@]}" | sort -n))
fmt() { printf '%d.%d' $(($1 / 10)) $(($1 % 10)); }
echo "notices (0.1 ms): ${times[*]}"
echo "median from ventorctl notify to the preview shown: $(fmt "${sorted[$((RUNS / 2))]}") ms," \
     "90th percentile $(fmt "${sorted[$((RUNS * 9 / 10))]}") ms (aim: under 150 ms)"
