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
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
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

# retry SECONDS COMMAND...: runs COMMAND until it succeeds, for at most SECONDS.
retry() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.25
  done
}

# The option texts of SETTING, in tree order, without the setting's description line.
options_of() {
  awk -F'\t' -v s="$1" '
    $1 == 2 { inside = ($4 == s) }
    inside && $1 == 3 && $4 !~ /^desc = / { print $4 }' "$work/tree.txt"
}

# text_is FILE: copies the editor's whole text through the clipboard and compares it with FILE.
text_is() {
  xdotool mousemove --window "$window" 700 400 click 1
  sleep 0.1
  xdotool key ctrl+a ctrl+c
  sleep 0.2
  { xclip -selection clipboard -o; echo; } >"$work/got.txt" 2>/dev/null
  xdotool key ctrl+Home # no selection left over the names looked for on the screen
  cmp -s "$1" "$work/got.txt"
}

# The first configuration name on the screen, once the highlighting has painted it.
find_name() {
  shot "$work/text.png"
  python3 "$pixels" "$work/text.png" token 300 >"$work/name"
}

# Rests the pointer on the name and looks for its tag just below it.
find_tag() {
  xdotool mousemove "$tx" "$ty"
  sleep 0.05
  xdotool mousemove $((tx + 1)) "$ty"
  sleep 0.4
  shot "$work/tag.png"
  python3 "$pixels" "$work/tag.png" frame 000080 $((tl - 4)) $((tb + 1)) $((tl + 40)) $((tb + 30)) >"$work/tag"
}

# A pressed tag is filled black until its pop-up closes.
tag_pressed() {
  shot "$work/pressed.png"
  python3 "$pixels" "$work/pressed.png" frame 000000 $((gr - 3)) $((gb - 3)) $((gr - 1)) $((gb - 1)) >/dev/null
}

# pick NAME ENTRY: rests on the first configuration name, presses its tag and picks entry ENTRY
# (1-based) with the arrow keys. Leaves screenshots of the tag and the pop-up in $shots.
pick() {
  local name=$1 entry=$2
  retry 15 find_name || fail "$name: no configuration name on the screen"
  read -r tx ty tl tt tr tb <"$work/name"
  retry 10 find_tag || fail "$name: no tag below the name"
  read -r gx gy gl gt gr gb <"$work/tag"
  cp "$work/tag.png" "$shots/$name-tag.png"
  [ $((gr - gl + 1)) -eq 34 ] && [ $((gb - gt + 1)) -eq 22 ] ||
    fail "$name: the tag measures $((gr - gl + 1)) x $((gb - gt + 1)), not 34 x 22"
  xdotool mousemove "$gx" "$gy"
  sleep 0.2
  xdotool click 1
  retry 10 tag_pressed || fail "$name: the tag did not open its pop-up"
  sleep 0.3 # the menu's own painting
  shot "$shots/$name-popup.png"
  for _ in $(seq "$entry"); do xdotool key Down; done
  xdotool key Return
}

# Load the device.
xdotool mousemove --window "$window" 90 40 click --repeat 3 1
xdotool key ctrl+a
xdotool type --delay 30 "$device"
xdotool key Return

"$cli" --data "$data" tree "$device" >"$work/tree.txt" || fail "orvex-cli cannot list $device"
setting=$(awk -F'\t' '$1 == 2 { print $4; exit }' "$work/tree.txt")
mapfile -t options < <(options_of "$setting")
[ "${#options[@]}" -ge 3 ] || fail "$setting has fewer than three options"
expect() { # FILE orvex-cli generate arguments...
  local file=$1
  shift
  "$cli" --data "$data" generate "$device" "$@" >"$file" || fail "orvex-cli generate $*"
}
expect "$work/loaded.txt"
retry 15 text_is "$work/loaded.txt" || fail "the device did not load"

# New style: the first name is the first setting's; the second entry is its second option.
pick new 2
expect "$work/expected-new.txt" --choose "$setting=${options[1]}"
retry 10 text_is "$work/expected-new.txt" ||
  { diff "$work/expected-new.txt" "$work/got.txt"; fail "new style: the text does not hold the picked option"; }
echo "new style: picked ${options[1]}"

# Old style: the focus goes from the MCU box to the OLD radio, which the space bar checks. The
# first name is now the second option's symbol; the third entry is the third option.
xdotool mousemove --window "$window" 90 40 click 1
sleep 0.2
xdotool key Tab space
expect "$work/old.txt" --style old --choose "$setting=${options[1]}"
retry 10 text_is "$work/old.txt" || fail "the OLD radio did not switch the text"
pick old 3
expect "$work/expected-old.txt" --style old --choose "$setting=${options[2]}"
retry 10 text_is "$work/expected-old.txt" ||
  { diff "$work/expected-old.txt" "$work/got.txt"; fail "old style: the text does not hold the picked option"; }
echo "old style: picked ${options[2]}"
echo "smart tags under X: ok"
