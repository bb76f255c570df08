#!/usr/bin/env bash
# Smart tags on a real X server with real pointer and key events:
#   smarttag_x11.sh <orvex> <orvex-cli> <data folder> <device> <folder for screenshots>
# Loads the device, rests the pointer on the first configuration name in the text (found on a
# screenshot by its colour), presses the tag that appears below it, picks an entry of the pop-up
# with the keyboard and reads the text back through the clipboard. The text must equal what
# orvex-cli generates with that option chosen. Done once with the new-style text (a setting name)
# and once with the old-style text (an option's symbol).
set -euo pipefail
orvex=$1
cli=$2
data=$3
device=$4
shots=$5
here=$(cd "$(dirname "$0")" && pwd)
pixels="$here/screenpixels.py"

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/orvex.log" ] && cat "$work/orvex.log" >&2
  exit 1
}

mkdir -p "$work/config" "$work/run" "$shots"
chmod 700 "$work/run"
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -1 "$work/display")

(cd "$data" && exec "$orvex") >"$work/orvex.log" 2>&1 &
pids+=($!)
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Orvex$' | head -1)
[ -n "$window" ] || fail "the main window did not appear"
xdotool windowfocus --sync "$window"
sleep 0.5

shot() { import -window root "$1"; }

# The option texts of SETTING, in tree order, without the setting's description line.
options_of() {
  awk -F'\t' -v s="$1" '
    $1 == 2 { inside = ($4 == s) }
    inside && $1 == 3 && $4 !~ /^desc = / { print $4 }' "$work/tree.txt"
}

# The editor's whole text, copied through the clipboard.
editor_text() {
  xdotool mousemove "$1" "$2" click 1
  sleep 0.2
  xdotool key ctrl+a ctrl+c
  sleep 0.3
  xclip -selection clipboard -o
}

# pick NAME ENTRY: rests on the first configuration name, presses its tag and picks entry ENTRY
# (1-based) with the arrow keys. Leaves the pop-up's screenshot as $shots/NAME-popup.png.
pick() {
  local name=$1 entry=$2
  shot "$work/$name-text.png"
  read -r tx ty tl tt tr tb < <(python3 "$pixels" "$work/$name-text.png" token 300) ||
    fail "$name: no configuration name on the screen"
  xdotool mousemove "$tx" "$ty"
  sleep 0.05
  xdotool mousemove $((tx + 1)) "$ty"
  sleep 0.6
  shot "$shots/$name-tag.png"
  read -r gx gy gl gt gr gb < <(python3 "$pixels" "$shots/$name-tag.png" frame 000080 \
    $((tl - 4)) $((tb + 1)) $((tl + 40)) $((tb + 30))) || fail "$name: no tag below the name"
  [ $((gr - gl + 1)) -eq 34 ] && [ $((gb - gt + 1)) -eq 22 ] ||
    fail "$name: the tag measures $((gr - gl + 1)) x $((gb - gt + 1)), not 34 x 22"
  xdotool mousemove "$gx" "$gy"
  sleep 0.3
  xdotool click 1
  sleep 0.8
  shot "$shots/$name-popup.png"
  for _ in $(seq "$entry"); do xdotool key Down; done
  xdotool key Return
  sleep 1.5
}

# Load the device.
xdotool mousemove --window "$window" 90 40 click --repeat 3 1
xdotool key ctrl+a
xdotool type --delay 30 "$device"
xdotool key Return
sleep 2

"$cli" --data "$data" tree "$device" >"$work/tree.txt" || fail "orvex-cli cannot list $device"
setting=$(awk -F'\t' '$1 == 2 { print $4; exit }' "$work/tree.txt")
mapfile -t options < <(options_of "$setting")
[ "${#options[@]}" -ge 3 ] || fail "$setting has fewer than three options"

# New style: the name is the setting's; the second entry is its second option.
pick new 2
"$cli" --data "$data" generate "$device" --choose "$setting=${options[1]}" >"$work/expected-new.txt"
editor_text 700 400 >"$work/got-new.txt"
echo >>"$work/got-new.txt"
diff "$work/expected-new.txt" "$work/got-new.txt" || fail "new style: the text does not hold the picked option"
echo "new style: picked ${options[1]}"

# Old style: the focus goes from the MCU box to the OLD radio, which the space bar checks.
xdotool mousemove --window "$window" 90 40 click 1
sleep 0.2
xdotool key Tab space
sleep 1.5
pick old 3
"$cli" --data "$data" generate "$device" --style old --choose "$setting=${options[2]}" >"$work/expected-old.txt"
editor_text 700 400 >"$work/got-old.txt"
echo >>"$work/got-old.txt"
diff "$work/expected-old.txt" "$work/got-old.txt" || fail "old style: the text does not hold the picked option"
echo "old style: picked ${options[2]}"
echo "smart tags under X: ok"
