# Shared by the scripts/measure-* scripts (sourced, not run).
#
# measure_prepare_files DIR: writes DIR/track.gpx, the 23,470-point
# recording of the shared test data shrunk and moved onto the real 14 MB
# map of the north of Bayreuth, with that map beside it as DIR/track.osm
# (a link), so that the program shows both and never asks for a download.
# measure_program: the release build's program (built when missing).

testdata=${TRELVANO_TESTDATA:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/shared/testdata}

measure_program() {
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  local program=${TRELVANO_PROGRAM:-$root/build/release/trelvano.bin}
  if [[ ! -x $program ]]; then
    cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$root/build/release" --target trelvano.bin -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
  fi
  echo "$program"
}

measure_prepare_files() {
  local dir=$1
  local track=$testdata/gpx/Connected_20240520_103549_Uddevalla.gpx
  local map=$testdata/osm/north-bayreuth.osm
  if [[ ! -f $track || ! -f $map ]]; then
    echo "shared test data not found under $testdata" >&2
    return 1
  fi
  /usr/bin/python3 - "$track" "$dir/track.gpx" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
pattern = re.compile(r'lat="([-0-9.]+)" lon="([-0-9.]+)"')
points = [(float(a), float(b)) for a, b in pattern.findall(text)]
lat0, lat1 = min(p[0] for p in points), max(p[0] for p in points)
lon0, lon1 = min(p[1] for p in points), max(p[1] for p in points)
# Shrunk and moved into the map's box (49.972..50.047, 11.481..11.605).
scale = min(0.065 / max(lat1 - lat0, 1e-9), 0.11 / max(lon1 - lon0, 1e-9))
def move(m):
    lat = 50.0095 + (float(m.group(1)) - (lat0 + lat1) / 2) * scale
    lon = 11.5430 + (float(m.group(2)) - (lon0 + lon1) / 2) * scale
    return 'lat="%.7f" lon="%.7f"' % (lat, lon)
open(sys.argv[2], "w", encoding="utf-8").write(pattern.sub(move, text))
PY
  ln -sf "$map" "$dir/track.osm"
}

# Fields 14 and 15 of /proc/PID/stat (user and system time, all threads),
# in clock ticks; the name in field 2 may hold blanks, so the fields are
# counted after its closing parenthesis.
measure_cpu_ticks() {
  local stat
  stat=$(<"/proc/$1/stat")
  stat=${stat##*) }
  local fields=($stat)
  echo $((fields[11] + fields[12]))
}
