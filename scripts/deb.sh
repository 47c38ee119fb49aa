#!/usr/bin/env bash
# Makes the Debian package of Ventor (build/ventor_<version>_amd64.deb) with CPack.
#
#   scripts/deb.sh           the package only
#   scripts/deb.sh --check   then installs it into a fresh Debian 12 made by debootstrap (as
#                            root; the chroot is kept in /var/tmp/chroot-bookworm for the next
#                            check) and starts it there as an ordinary user under Xvfb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target ventor ventorctl
(cd build && cpack -G DEB >/dev/null)
deb="$(ls -t build/ventor_*_amd64.deb | head -1)"
echo "Balíček: $deb"
[ "${1:-}" = --check ] || exit 0

root=/var/tmp/chroot-bookworm
if [ ! -x "$root/bin/bash" ]; then
  command -v debootstrap >/dev/null || apt-get install -y -qq debootstrap >/dev/null
  debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >/dev/null
fi
cp "$deb" "$root/tmp/ventor.deb"
mount -t proc proc "$root/proc"
trap 'umount "$root/proc"' EXIT
chroot "$root" bash -euc '
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq /tmp/ventor.deb xvfb xauth >/dev/null
  id anna >/dev/null 2>&1 || useradd -m anna
  rm -f /tmp/ventor-check.png
  su - anna -c "xvfb-run -a ventor --screenshot /tmp/ventor-check.png"
  su - anna -c "ventorctl convert /usr/share/ventor/brex/faktura.brex -o /tmp/faktura-check.pdf"
  grep -q "application/x-ventor-brex" /usr/share/mime/globs2
'
echo "Ventor se v čistém Debianu 12 nainstaloval a spustil: $root/tmp/ventor-check.png"
