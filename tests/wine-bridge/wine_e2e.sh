#!/usr/bin/env bash
# End to end under Wine: ventor runs with the setting WinePrefix, starts the bridge in that
# prefix, and a tiny Windows sender (send_notice.exe) finds the window "TFormVentor" and
# announces a package with WM_COPYDATA, naming its folder as a Windows path; the package is
# then loaded by the running print manager (its template appears in the temporary package
# folder). Prints the mean time of one notice through the bridge.
#
#   wine_e2e.sh VENTOR VENTORCTL SEND_NOTICE_EXE SOURCE_DIR
# Exit 77 (skipped) without wine or xvfb-run.
set -euo pipefail
ventor=$1 ventorctl=$2 sender=$3 source=$4
command -v wine >/dev/null && command -v xvfb-run >/dev/null || { echo "wine or xvfb-run missing"; exit 77; }

work=$(mktemp -d /tmp/ventor-wine-XXXXXX)
cleanup() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
home=$work/home/
mkdir -p "$home/SOURCEVENTOR" "$home/brex" "$work/run" "$work/user"
chmod 700 "$work/run"
cp "$source/home/SOURCEVENTOR/message.src" "$home/SOURCEVENTOR/"
cp "$source/tests/fixtures/packages/worked_example.brex" "$home/brex/faktura.brex"
export XDG_RUNTIME_DIR=$work/run HOME=$work/user VENTOR_REGISTRY_DIR=$work/user/registry QT_QPA_PLATFORM=offscreen VENTOR_MESSAGES=console
export WINEPREFIX=$work/prefix WINEDEBUG=-all
unset VENTOR_HOME

# The settings file exists after a first start; the prefix goes into its section Program.
"$ventor" --home "$home" /STOP
settings=$(ls "$home"/reg/*.Program)
printf 'WinePrefix=%s\r\n' "$WINEPREFIX" >> "$settings"

xvfb-run -a bash -s <<SCRIPT
set -euo pipefail
wineboot -i >/dev/null 2>&1
"$ventor" --home "$home" & pid=\$!
trap 'kill \$pid 2>/dev/null; wait \$pid 2>/dev/null || true' EXIT
# The window's Windows path of the package folder, through Wine's drive Z:.
folder='Z:'\$(printf '%s' "$home/brex/" | tr '/' '\\\\')
wine "$sender" 1 "\$folder" faktura.brex
for i in \$(seq 200); do [ -f "$home/brex_tmp/faktura.fr3" ] && break; sleep 0.05; done
[ -f "$home/brex_tmp/faktura.fr3" ] || { echo "the package was not opened"; exit 1; }
echo "opened through the bridge"
echo "mean time of one notice through the bridge (µs): \$(wine "$sender" 1 "\$folder" faktura.brex 20)"
SCRIPT
