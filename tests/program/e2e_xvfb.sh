#!/usr/bin/env bash
# trelvano.bin driven with real X input under Xvfb: keys, button clicks, the
# wheel and a right-button drag change the track view, Reset and Escape
# bring it back, "Open GPX" opens the open dialog and Cancel closes it, and
# a quit request ends the program with exit code 0.
#   e2e_xvfb.sh TRELVANO_BIN SOURCE_DIR
set -euo pipefail
bin=$1
src=$2
work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- log" >&2
  tail -30 "$work/run.log" >&2 || true
  exit 1
}

cp "$src/data/test-track.gpx" "$work/walk.gpx"
cp "$src/data/test-map.osm" "$work/walk.osm"
export SDL_VIDEODRIVER=x11
# Mesa's GL driver, loaded and unloaded at run time, leaves allocations that
# the leak checker cannot attribute (no module name to suppress); the
# headless program tests check the program's own leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
"$bin" --log "$work/run.log" "$work/walk.gpx" &
pid=$!

# The id of the first top-level window whose quoted title matches the
# regular expression, or nothing.
window_named() {
  xwininfo -root -children 2>/dev/null | awk -v re="\"$1\":" '$0 ~ re {print $1; exit}'
}

wid=""
for _ in $(seq 150); do
  wid=$(window_named "Trelvano [0-9][^\"]*")
  [ -n "$wid" ] && break
  sleep 0.2
done
[ -n "$wid" ] || fail "the main window did not appear"
sleep 2  # a few frames

# The track canvas (340,42 520x522 at the start size) as a PNG.
shot() {
  sleep 0.6
  import -window "$wid" -crop 520x522+340+42 +repage "$work/$1.png"
}
# Number of pixels that differ between two shots (colours within 10 % count
# as equal: the map may be blended at another sub-pixel offset).
differ() {
  compare -metric AE -fuzz 10% "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d' ' -f1 || true
}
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
dialog=""
for _ in $(seq 50); do
  dialog=$(window_named "Open GPX")
  [ -n "$dialog" ] && break
  sleep 0.2
done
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
