#!/usr/bin/env bash
# trelvano.bin under Xvfb fetching the map of a track from a slow server on
# 127.0.0.1: while the map arrives the window answers a key (the picture
# changes), the status line counts the bytes, and when the transfer ends
# the map appears and is stored beside the track; a second run is cancelled
# with Escape and leaves no partial file.
#   download_e2e_xvfb.sh TRELVANO_BIN SOURCE_DIR
set -euo pipefail
bin=$1
src=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$src/tests/common/e2e_xvfb_lib.sh"
server=""
stop_server() { [ -z "$server" ] || kill "$server" 2>/dev/null; }
e2e_exit_hooks+=(stop_server)

# The test map at 500 bytes a second: about 16 seconds for its 8 KB.
mkdir -p "$work/requests"
TRELVANO_TEST_MAP_FILE="$src/data/test-map.osm" TRELVANO_TEST_RATE=500 \
  /usr/bin/python3 "$here/overpass_server.py" slow "$work/requests" >"$work/port" &
server=$!
for _ in $(seq 100); do
  [ -s "$work/port" ] && break
  sleep 0.1
done
port=$(head -1 "$work/port")
[ -n "$port" ] || fail "the test server did not start"
export TRELVANO_OVERPASS_URL="http://127.0.0.1:$port/api/interpreter"

cp "$src/data/test-track.gpx" "$work/walk.gpx"

# Whether a download's temporary file (walk.osm.XXXXXX.part) is there.
partial() {
  compgen -G "$work/walk.osm.??????.part" >/dev/null
}

# The status line at the bottom of the window.
status_shot() {
  import -window "$wid" -crop 1100x22+0+698 +repage "$work/$1.png"
}

start_program "$work/walk.gpx"
sleep 1
partial || fail "no download under way"
[ -e "$work/walk.osm" ] && fail "the map arrived too early for the test"
shot before
status_shot status1
xdotool key --window "$wid" plus
shot zoomed
sleep 1.5
status_shot status2
[ -e "$work/walk.osm" ] && fail "the map arrived before the key was seen"
changed=$(differ before zoomed)
[ "${changed:-0}" -gt 500 ] || fail "the picture did not change during the download ($changed pixels)"
progress=$(differ status1 status2)
[ "${progress:-0}" -gt 0 ] || fail "the status line did not move during the download"

for _ in $(seq 120); do
  [ -e "$work/walk.osm" ] && break
  sleep 0.5
done
[ -e "$work/walk.osm" ] || fail "the map was not stored"
partial && fail "the partial file stayed"
cmp -s "$work/walk.osm" "$src/data/test-map.osm" || fail "the stored map differs from the answer"
shot mapped
drawn=$(differ zoomed mapped)
[ "${drawn:-0}" -gt 2000 ] || fail "the map did not appear ($drawn pixels changed)"

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "exit code $status after a quit request"

# Once more without the map, cancelled with Escape.
rm "$work/walk.osm"
start_program "$work/walk.gpx"
sleep 1
partial || fail "no second download under way"
xdotool key --window "$wid" Escape
sleep 0.5
partial && fail "Escape left the partial file"
[ -e "$work/walk.osm" ] && fail "a cancelled map was stored"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "exit code $status after a cancelled download"
echo "download end-to-end: ok"
