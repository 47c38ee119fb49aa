#!/usr/bin/env bash
# Installs everything Ventor needs to build, run and test, from Debian's packages.
# Runs as root (or through sudo); quick when everything is already there.
#
#   --test  also what only the tests need: Wine and the mingw-w64 cross compiler, for the Wine
#           bridge and its end-to-end test
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libxcb1-dev libqt6svg6 qt6-translations-l10n
  libcups2-dev cups-daemon cups-client printer-driver-cups-pdf
  libsqlite3-dev
  libqpdf-dev qpdf
  qt6-multimedia-dev libqt6multimedia6
  libzint-dev
  libharfbuzz-dev zlib1g-dev libdeflate-dev
  fonts-liberation2 fonts-dejavu
  fonts-liberation fonts-wine fonts-crosextra-carlito fonts-crosextra-caladea
  poppler-utils zbar-tools
  clang libclang-rt-14-dev llvm
  time
  xvfb xauth
  python3
  xdg-utils
)

if [ "${1:-}" = --test ]; then
  PACKAGES+=(wine wine64 gcc-mingw-w64-x86-64)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=
if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
fi
echo "Installing: ${missing[*]}" >&2
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
