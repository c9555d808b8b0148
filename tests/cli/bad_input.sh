#!/usr/bin/env bash
# Runs the game's executable on bad input as a careless or hostile user
# would, and checks each run ends with its exit code and a line saying what
# was wrong: never a crash, a hang or a lost file.
# usage: bad_input.sh YARDWORK ASSETS_DIR
set -uo pipefail
yw="$1"
assets="$2"
tmp="$(mktemp -d)"
trap 'chmod -R u+rwx "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT
failed=0

# check NAME CODE TEXT -- COMMAND...: COMMAND exits with CODE within 20 s and
# prints TEXT (on stdout or stderr).
check() {
  local name="$1" code="$2" text="$3"
  shift 4
  local out rc
  out="$(timeout 20 "$@" 2>&1 </dev/null)"
  rc=$?
  if [ "$rc" -ne "$code" ] || [[ "$out" != *"$text"* ]]; then
    echo "FAIL $name: exit $rc (wanted $code), output:"
    echo "$out" | tail -n 5 | sed 's/^/    /'
    failed=1
  else
    echo "ok   $name"
  fi
}

store="$tmp/store.db"

# The store path
check "an empty --store is refused" 2 "--store needs a file path" -- \
  "$yw" --headless --store "" --new-store
mkdir "$tmp/emptydir"
check "--new-store leaves a folder alone" 2 "is not a regular file; nothing was removed" -- \
  "$yw" --headless --store "$tmp/emptydir" --new-store
[ -d "$tmp/emptydir" ] || { echo "FAIL the folder was removed"; failed=1; }
check "the store's path is logged at start" 0 "Settings store $store: 0 key(s) loaded" -- \
  "$yw" --headless --store "$store" --new-store

# Scene files
cp -r "$assets" "$tmp/assets"
printf '[1, 2]' >"$tmp/assets/scenes/List.json"
check "a scene whose top level is a list" 2 "the top level must be a JSON object, not array" -- \
  "$yw" --headless --assets "$tmp/assets" --scene List --store "$store"
printf '{"objects": [{"name": "A", "position": [0, 1e400, 0]}]}' >"$tmp/assets/scenes/Big.json"
check "a number past the double range in a scene" 2 "A: position[1]: number 1e400 is out of range" -- \
  "$yw" --headless --assets "$tmp/assets" --scene Big --store "$store"

# Runner scripts: exit 2 with the line number, before anything runs.
script() { printf "$1" >"$tmp/script.txt"; }
script 'set Player SleepPlayer.Score 1e400\n'
check "a script value past the double range" 2 "line 1: the value 1e400: number 1e400 is out of range" -- \
  "$yw" --headless --store "$store" --script "$tmp/script.txt"
script 'wait 0x10\n'
check "a hex number in a script" 2 'line 1: "0x10" is not a number' -- \
  "$yw" --headless --store "$store" --script "$tmp/script.txt"
script 'wait 1\0zz\n'
check "a NUL byte in a script" 2 "line 1: a NUL byte at column 7" -- \
  "$yw" --headless --store "$store" --script "$tmp/script.txt"
script 'report\nset Player SleepPlayer.Score "\xff"\nreport\n'
check "a script line that is not UTF-8" 2 "line 2: bytes that are not UTF-8 at column 31" -- \
  "$yw" --headless --store "$store" --script "$tmp/script.txt"
check "a folder as the script" 2 "is not a regular file" -- \
  "$yw" --headless --store "$store" --script "$tmp/emptydir"
check "/dev/zero as the script" 2 "is not a regular file" -- \
  "$yw" --headless --store "$store" --script /dev/zero

# No display: one line and exit 1 at once, unless the build has no window.
if env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$yw" --store "$store" 2>&1 </dev/null |
  grep -q "this build has no window"; then
  echo "skip no display: this build has no window"
else
  check "no display" 1 "cannot open a window: no display" -- \
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$yw" --store "$store"
  check "a display that cannot be reached" 1 "cannot open a window: no display" -- \
    env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:97 "$yw" --store "$store"
fi

exit $failed
