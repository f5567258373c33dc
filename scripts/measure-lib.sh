# Shared by the scripts/measure-* scripts (sourced, not run).
#
# measure_prepare_files DIR: writes DIR/track.gpx, the 23,470-point
# recording of the shared test data moved onto the real 14 MB map of the
# north of Bayreuth, with that map beside it as DIR/track.osm (a link), so
# that the program shows both and never asks for a download.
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
first = re.search(r'lat="([-0-9.]+)" lon="([-0-9.]+)"', text)
dlat = 50.0095 - float(first.group(1))
dlon = 11.5430 - float(first.group(2))
def move(m):
    return 'lat="%.7f" lon="%.7f"' % (float(m.group(1)) + dlat, float(m.group(2)) + dlon)
open(sys.argv[2], "w", encoding="utf-8").write(
    re.sub(r'lat="([-0-9.]+)" lon="([-0-9.]+)"', move, text))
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
