#!/usr/bin/env bash
# trelvano.bin driven with real X input under Xvfb: keys, button clicks, the
# wheel and a right-button drag change the track view, Reset and Escape
# bring it back, "Open GPX" opens the open dialog and Cancel closes it, and
# a quit request ends the program with exit code 0.
#   e2e_xvfb.sh TRELVANO_BIN SOURCE_DIR
set -euo pipefail
bin=$1
src=$2
source "$src/tests/common/e2e_xvfb_lib.sh"

cp "$src/data/test-track.gpx" "$work/walk.gpx"
cp "$src/data/test-map.osm" "$work/walk.osm"
start_program "$work/walk.gpx"
sleep 2  # a few frames

# A click, then the pointer goes where no tooltip shows (the status line).
click() {  # x y [button]
  xdotool mousemove --window "$wid" "$1" "$2" click "${3:-1}"
  xdotool mousemove --window "$wid" 1000 712
}

shot start
[ "$(differ start start)" = "0" ] || fail "compare does not work"

xdotool key --window "$wid" plus
shot zoomed
[ "$(differ start zoomed)" -gt 500 ] || fail "+ did not zoom the view"

click 583 21  # Reset
shot reset
[ "$(differ start reset)" -lt 50 ] || fail "Reset did not restore the view ($(differ start reset) px)"

xdotool mousemove --window "$wid" 600 300 mousedown 3
xdotool mousemove --window "$wid" 640 330
sleep 0.3
xdotool mousemove --window "$wid" 680 360 mouseup 3
shot dragged
[ "$(differ start dragged)" -gt 500 ] || fail "a right-button drag did not pan the view"

xdotool key --window "$wid" Escape
shot escaped
[ "$(differ start escaped)" -lt 50 ] || fail "Escape did not reset the view"

click 600 300 4  # wheel away from the user
shot wheeled
[ "$(differ start wheeled)" -gt 500 ] || fail "the wheel did not zoom"
xdotool key --window "$wid" Escape

click 53 21  # Open GPX
dialog=$(wait_for_window "Open GPX" 50)
[ -n "$dialog" ] || fail "the open dialog did not appear"
sleep 1
import -window "$dialog" "$work/dialog.png"
xdotool mousemove --window "$dialog" 500 437 click 1  # Cancel
for _ in $(seq 50); do
  [ -n "$(window_named "Open GPX")" ] || break
  sleep 0.2
done
[ -z "$(window_named "Open GPX")" ] || fail "Cancel did not close the dialog"

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "exit code $status after a quit request"
grep -q "Loading track file \"$work/walk.gpx\"" "$work/run.log" || fail "the track was not loaded"
if [ -n "${TRELVANO_E2E_KEEP:-}" ]; then cp "$work"/*.png "$TRELVANO_E2E_KEEP"/; fi
echo "e2e: passed"
