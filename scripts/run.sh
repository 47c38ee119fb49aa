#!/usr/bin/env bash
# Installs what is needed, builds Ventor and runs it on the shipped home: every demo package
# of home/brex/ is converted to PDF in home/pdf/ by the package list conversion.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build

home="$PWD/home"
list="$(mktemp)"
trap 'rm -f "$list"' EXIT
for package in "$home"/brex/*.brex; do
  name="$(basename "$package")"
  printf '%s\r\n' "${name%.brex}" >>"$list"
done
status=0
build/src/cli/ventorctl --home "$home" convert --list "$list" --out-subfolder pdf || status=$?
echo "PDF soubory jsou ve složce $home/pdf/:"
ls -1 "$home/pdf/"
exit "$status"
