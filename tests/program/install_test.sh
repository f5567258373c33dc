#!/usr/bin/env bash
# Installs the build into a scratch prefix and runs the installed program's
# self-test tour from a directory of its own: it must find its data (images,
# test files, catalogs) through the installed layout.
#   install_test.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1
build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
for f in bin/trelvano lib/trelvano/trelvano.bin share/trelvano/data/images/logo.png \
         share/trelvano/data/locale/de/LC_MESSAGES/trelvano.mo share/trelvano/data/test-track.gpx \
         share/applications/trelvano.desktop share/icons/hicolor/128x128/apps/trelvano.png; do
  [ -e "$prefix/$f" ] || { echo "FAIL: $f was not installed" >&2; exit 1; }
done
cd /
SDL_VIDEODRIVER=dummy "$prefix/bin/trelvano" --testmode --demo-speed 4 --log "$prefix/run.log" || {
  echo "FAIL: the installed program's test tour failed" >&2
  tail -20 "$prefix/run.log" >&2
  exit 1
}
grep -q "Test mode: passed" "$prefix/run.log"
echo "install: passed"
