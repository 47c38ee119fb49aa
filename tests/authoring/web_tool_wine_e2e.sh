#!/usr/bin/env bash
# The web tool as a Windows program under Wine: run_web_tool finds vIru.exe (a stand-in,
# stand_in_viru_win.exe) in its install folder, starts it in the prefix, and hands it the
# request through the bridge; the stand-in writes down what it received. Then, with the tool
# running, a second command finds it busy.
#
#   web_tool_wine_e2e.sh RUN_WEB_TOOL BRIDGE STAND_IN_EXE
# Exit 77 (skipped) without wine or xvfb-run.
set -euo pipefail
run=$1 bridge=$2 standin=$3
command -v wine >/dev/null && command -v xvfb-run >/dev/null || { echo "wine or xvfb-run missing"; exit 77; }

work=$(mktemp -d /tmp/ventor-web-wine-XXXXXX)
cleanup() {
  WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/viru" "$work/run" "$work/registry"
chmod 700 "$work/run"
cp "$standin" "$work/viru/vIru.exe"
export XDG_RUNTIME_DIR=$work/run VENTOR_REGISTRY_DIR=$work/registry WINEPREFIX=$work/prefix WINEDEBUG=-all
export QT_QPA_PLATFORM=offscreen

xvfb-run -a bash -s <<SCRIPT
set -euo pipefail
wineboot -i >/dev/null 2>&1
export STAND_IN_VIRU_RECORD=\$(winepath -w "$work/request.bin")
status=0
"$run" "$work/viru" "$WINEPREFIX" "$bridge" "$work/stahovani" || status=\$?
[ \$status -eq 3 ] || { echo "run_web_tool ended with \$status, not 3 (delivered)"; exit 1; }
[ -f "$work/request.bin" ] || { echo "the stand-in got no request"; exit 1; }
head -1 "$work/request.bin"
read -r word dwdata size handle < <(head -1 "$work/request.bin")
[ "\$word \$dwdata \$size" = "copydata 0 654" ] || { echo "not a request of 654 bytes"; exit 1; }
# The record: the receiver's handle as the bridge found it, no print manager window in the
# prefix (0), then the values; the download folder as a Windows path.
tail -c 654 "$work/request.bin" > "$work/record.bin"
receiver=\$(od -An -tx4 -N4 "$work/record.bin" | tr -d ' ')
[ "\$((16#\$receiver))" -eq "\$((16#\$handle))" ] || { echo "receiver \$receiver is not the window \$handle"; exit 1; }
[ "\$(od -An -tu4 -j4 -N4 "$work/record.bin" | tr -d ' ')" = 0 ] || { echo "sender is not 0"; exit 1; }
[ "\$(od -An -tu4 -j8 -N8 "$work/record.bin" | tr -s ' ')" = " 30 60" ] || { echo "left and top wrong"; exit 1; }
folder=\$(winepath -w "$work/stahovani")
[ "\$(dd if="$work/record.bin" bs=1 skip=123 count=\${#folder} status=none)" = "\$folder" ] ||
  { echo "the download folder is not \$folder"; exit 1; }
[ -d "$work/stahovani" ] || { echo "no download folder"; exit 1; }
echo "delivered through the bridge"

# A tool that runs already is busy.
STAND_IN_VIRU_RECORD=\$(winepath -w "$work/second.bin") wine "$work/viru/vIru.exe" & tool=\$!
for i in \$(seq 100); do wine "$bridge" --window TFormVIru --find && break; sleep 0.1; done
status=0
"$run" "$work/viru" "$WINEPREFIX" "$bridge" "$work/stahovani" 2>/dev/null || status=\$?
kill \$tool 2>/dev/null || true
[ \$status -eq 0 ] || { echo "a running tool was not found busy (\$status)"; exit 1; }
echo "busy while it runs"
SCRIPT
