#!/usr/bin/env bash
# Start-up time of the print manager's window: the median wall time of RUNS starts of
# `ventor --home HOME /STOP` on a copy of the shipped home under Xvfb. "/STOP" ends the program
# as soon as its first activation has run on the shown window, so each figure is the time to a
# shown, ready window plus the exit sequence (storing the window's place): an upper bound of
# the time to the shown window. The first start is a warm-up and is not counted.
#
#   bench/startup_bench.sh            (RUNS=15 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${RUNS:-15}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target ventor >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/home" && cp -r home/SOURCEVENTOR home/brex "$work/home/"  # the shipped files only
mkdir -m 700 "$work/run"

XDG_RUNTIME_DIR="$work/run" VENTOR_REGISTRY_DIR="$work/registry" QT_QPA_PLATFORM=xcb \
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  ventor="$1"; home="$2"; runs="$3"
  "$ventor" --home "$home" /STOP 2>/dev/null  # warm-up
  times=()
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$ventor" --home "$home" /STOP 2>/dev/null
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000000 )))
  done
  sorted=($(printf "%s\n" "${times[@]}" | sort -n))
  echo "starts (ms): ${times[*]}"
  echo "median start to a shown window and back: ${sorted[$((runs / 2))]} ms (cíl pod 300 ms)"
' _ "$PWD/build/src/app/ventor" "$work/home" "$RUNS"
