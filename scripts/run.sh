#!/usr/bin/env bash
# Installs what is needed, builds Ventor and starts the print manager's window on the shipped
# home (home/). On a machine without a display the window runs under Xvfb instead: a picture
# of it is written to build/ventor-okno.png and the path is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target ventor ventorctl

home="$PWD/home"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/src/app/ventor --home "$home" "$@"
fi
shot="$PWD/build/ventor-okno.png"
echo "Není k dispozici žádná obrazovka: Ventor se spustí ve virtuální (Xvfb) a uloží obrázek okna." >&2
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
  build/src/app/ventor --home "$home" --screenshot "$shot" "$@"
