#!/usr/bin/env bash
# trelvano.bin under Xvfb with real X input: a pick in a combo box's list
# leaves typing working (an angle typed into the X field turns the view), a
# click on the map takes the keyboard from the field (A then sets marker A
# instead of typing), and a click on the map while a track without points
# is selected is harmless.
#   e2e_input_xvfb.sh TRELVANO_BIN SOURCE_DIR
set -euo pipefail
bin=$1
src=$2
source "$src/tests/common/e2e_xvfb_lib.sh"

# The test walk with a track without points after its two tracks (the
# selector lists tracks, then routes, then way points).
sed 's|^</gpx>|  <trk><name>Empty</name><trkseg></trkseg></trk>\n</gpx>|' \
  "$src/data/test-track.gpx" >"$work/walk.gpx"
grep -q "<name>Empty</name>" "$work/walk.gpx" || fail "could not add the empty track"
cp "$src/data/test-map.osm" "$work/walk.osm"
unset LANGUAGE LC_ALL LC_MESSAGES
export LANG=C
start_program "$work/walk.gpx"
sleep 2

alive() { kill -0 "$pid" 2>/dev/null || fail "the program ended ($*)"; }
# The graph below the track canvas.
graph() { shot "$1" 520x130+340+564; }
click() {  # x y [button]
  xdotool mousemove --window "$wid" "$1" "$2" click "${3:-1}"
}
park() { xdotool mousemove --window "$wid" 1000 712; }

# 1. A pick in the statistics box's list ("Speed"), then an angle typed
# into the X field.
shot start
graph height
click 980 467
sleep 0.5
import -window "$wid" "$work/list-open.png"
click 980 510
park
graph speed
[ "$(differ height speed)" -gt 300 ] || fail "the pick in the list did not change the graph"
click 912 164
xdotool key --window "$wid" ctrl+a
xdotool type --window "$wid" --delay 60 40
xdotool key --window "$wid" Return
park
shot tilted
[ "$(differ start tilted)" -gt 500 ] || fail "the angle typed after the pick did not turn the view"
alive "after typing"

# 2. Back to the plain view through the field, then: a click on the map
# takes the keyboard from the field, and A sets marker A.
click 912 164
xdotool key --window "$wid" ctrl+a
xdotool type --window "$wid" --delay 60 0
xdotool key --window "$wid" Return
click 912 164
click 600 300
park
shot clicked
xdotool key --window "$wid" a
shot marked
[ "$(differ clicked marked)" -gt 30 ] || fail "A after a click on the map did not set marker A"
alive "after the marker"

# 3. The track without points (the third entry), then a click on the map.
click 430 21
click 430 21
park
shot empty
[ "$(differ marked empty)" -gt 1000 ] || fail "the track without points was not selected"
click 600 300
click 500 200
park
sleep 1
alive "after a click with the empty track"
shot empty-clicked

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "exit code $status after a quit request"
if grep -q "AddressSanitizer\|runtime error" "$work/run.log"; then fail "the sanitizers found a fault"; fi
if [ -n "${TRELVANO_E2E_KEEP:-}" ]; then cp "$work"/*.png "$TRELVANO_E2E_KEEP"/; fi
echo "e2e input: passed"
