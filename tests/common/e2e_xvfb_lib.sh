# Shared by the end-to-end runs of trelvano.bin under Xvfb (sourced, not
# run; the caller sets `bin` and `src` first): a work folder removed on
# exit with the program killed, `fail` with the log's last lines, the main
# window's id, screenshots of parts of the window and their comparison.
# TRELVANO_E2E_KEEP names a folder that receives the screenshots.

work=$(mktemp -d)
pid=""
wid=""
# Functions to run on exit before the program is killed (servers and such).
e2e_exit_hooks=()
e2e_exit() {
  if [ -n "${TRELVANO_E2E_KEEP:-}" ]; then cp "$work"/*.png "$TRELVANO_E2E_KEEP"/ 2>/dev/null || true; fi
  local hook
  for hook in "${e2e_exit_hooks[@]}"; do "$hook" || true; done
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap e2e_exit EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- log" >&2
  tail -30 "$work/run.log" >&2 || true
  exit 1
}

export SDL_VIDEODRIVER=x11
# Mesa's GL driver, loaded and unloaded at run time, leaves allocations that
# the leak checker cannot attribute (no module name to suppress); the
# headless program tests check the program's own leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The id of the first top-level window whose quoted title matches the
# regular expression, or nothing.
window_named() {
  xwininfo -root -children 2>/dev/null | awk -v re="\"$1\":" '$0 ~ re {print $1; exit}'
}

# Waits up to TRIES fifths of a second for a window whose title matches the
# regular expression and prints its id (nothing when none came).
wait_for_window() {  # title-re tries
  local id=""
  for _ in $(seq "$2"); do
    id=$(window_named "$1")
    [ -n "$id" ] && break
    sleep 0.2
  done
  echo "$id"
}

# Starts the program with the arguments (its log in $work/run.log) and
# waits for its main window: sets `pid` and `wid`.
start_program() {
  "$bin" --log "$work/run.log" "$@" &
  pid=$!
  wid=$(wait_for_window "Trelvano [0-9][^\"]*" 150)
  [ -n "$wid" ] || fail "the main window did not appear"
}

# A part of the window as $work/NAME.png, after the frames of what came
# before: the track canvas (340,42 520x522 at the start size 1100x720)
# unless a geometry is given.
shot() {  # name [geometry]
  sleep 0.7
  import -window "$wid" -crop "${2:-520x522+340+42}" +repage "$work/$1.png"
}

# Number of pixels that differ between two shots (colours within 10 % count
# as equal: the map may be blended at another sub-pixel offset).
differ() {
  compare -metric AE -fuzz 10% "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d' ' -f1 || true
}
