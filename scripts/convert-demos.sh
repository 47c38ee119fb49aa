#!/usr/bin/env bash
# Converts every demo package of home/brex/ to PDF in home/pdf/ with the package list
# conversion of ventorctl, and says where the PDF files are.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target ventorctl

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
