#!/usr/bin/env bash
# Takes pictures of the print manager's windows (the main window in both modes, every dialog
# and box) under Xvfb at 96 and 144 dpi into docs/screenshots/. The windows and what is done in
# them are listed in tests/app/screenshots.cpp, one line each. Needs a build (scripts/run.sh or
# scripts/test.sh make one).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target ventor_screenshots
out="docs/screenshots"
mkdir -p "$out"
# 144 dpi is what Qt makes of a screen of that density: every size times 1.5.
for dpi in 96 144; do
  QT_SCALE_FACTOR=$(awk "BEGIN { print $dpi / 96 }") QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 2400x1800x24 -dpi $dpi" \
    build/tests/app/ventor_screenshots home "$out" "${dpi}dpi"
done
echo "Obrázky oken jsou ve složce $out/."
