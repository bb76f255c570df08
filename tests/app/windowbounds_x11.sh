#!/usr/bin/env bash
# The real program under a window manager that draws frames: closing and starting again leaves
# the stored outer bounds as they were, also through a maximised run and its restore; dialogs
# carry their own captions only. Every close goes through the window's close event (Alt+F4).
set -euo pipefail
orvex=$1

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/*.log; do echo "--- $(basename "$f")" >&2; cat "$f" >&2; done
  [ -f "$store" ] && { echo "--- user.reg" >&2; cat "$store" >&2; }
  exit 1
}
# until_true SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds.
until_true() {
  local tries=$(($1 * 20))
  shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.05; done
  return 1
}

mkdir -p "$work/data/PIC" "$work/run" "$work/config"
chmod 700 "$work/run"
printf 'PIC16F84\r\nPIC18F4550\r\n' >"$work/data/PIC/DEVICES.txt"
store=$work/config/Tarnwell/Orvex/user.reg
export XDG_RUNTIME_DIR=$work/run TMPDIR=$work/run XDG_CONFIG_HOME=$work/config
export ORVEX_TRACE_INSTANCE=1 QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
until_true 10 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(head -1 "$work/display")
until_true 10 xdpyinfo >/dev/null 2>&1 || fail "Xvfb does not answer"

# Openbox with a key that toggles maximisation; its default frames and Alt+F4.
cat >"$work/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
    <keybind key="W-m"><action name="ToggleMaximize"/></keybind>
  </keyboard>
</openbox_config>
XML
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# On a loaded machine the window manager's first connection now and then fails; it gets a second go.
for attempt in 1 2; do
  openbox --config-file "$work/rc.xml" >"$work/openbox.log" 2>&1 &
  pids+=($!)
  until_true 20 wm_running && break
  [ "$attempt" = 2 ] && fail "openbox did not start"
done
cd "$work/data"

# stored NAME: the value NAME of the window key (empty when there is none).
stored() {
  awk -v name="\"$1\"" '
    /^\[/ { inwin = ($0 ~ /Orvex\\\\Window\]/) }
    inwin && index($0, name "=") == 1 { v = substr($0, length(name) + 2); gsub(/"/, "", v); print v }
  ' "$store" 2>/dev/null
}
state() {
  awk '/^\[/ { main = ($0 ~ /Orvex\]/) } main && /^"WindowState"=/ { split($0, p, "="); gsub(/"/, "", p[2]); print p[2] }' \
    "$store" 2>/dev/null
}
bounds() { echo "$(stored top) $(stored left) $(stored height) $(stored width)"; }
framed() { xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; }
maximised() { xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT; }
not_maximised() { ! maximised; }

# start LOG: starts the program and waits for its framed, focused main window.
start() {
  "$orvex" >"$work/$1" 2>&1 &
  pid=$!
  pids+=("$pid")
  until_true 20 grep -qF "main window shown" "$work/$1" || fail "no main window ($1)"
  window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" --name '^Orvex$' | head -1)
  [ -n "$window" ] || fail "main window not found ($1)"
  until_true 10 framed || fail "the window manager drew no frame ($1)"
  sleep 0.5 # the window manager settles the first placement
  xdotool windowactivate --sync "$window"
}
close() {
  xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
  until_true 20 bash -c "! kill -0 $pid 2>/dev/null" || fail "Alt+F4 did not close the program"
  wait "$pid" || fail "the program ended with an error"
}

start first.log
close
first=$(bounds)
[[ $first =~ ^-?[0-9]+\ -?[0-9]+\ [0-9]+\ [0-9]+$ ]] || fail "no bounds stored: '$first'"
for run in 2 3 4; do
  start "run$run.log"
  close
  [ "$(bounds)" = "$first" ] || fail "start $run moved the window: '$first' became '$(bounds)'"
done

# Closed maximised: the bounds stay; restarted, it opens maximised and restores to them.
start maximise.log
xdotool key --clearmodifiers super+m
until_true 10 maximised || fail "the window did not maximise"
close
[ "$(state)" = wsMaximized ] || fail "state stored as '$(state)'"
[ "$(bounds)" = "$first" ] || fail "closing maximised changed the bounds to '$(bounds)'"
start restore.log
until_true 10 maximised || fail "the window did not open maximised"
xdotool key --clearmodifiers super+m
until_true 10 not_maximised || fail "the window did not restore"
sleep 0.3

# A dialog opened by keyboard carries its caption alone. Help > About is the entry after Check for
# Updates, the first usable one.
xdotool key --clearmodifiers alt+e Right Down Return
# The dialog is the program's visible window other than the main window.
dialog() {
  about=$(xdotool search --onlyvisible --pid "$pid" --name . | grep -vx "$window" | head -1)
  [ -n "$about" ]
}
until_true 10 dialog || fail "Help > About did not open by keyboard"
title=$(xprop -id "$about" _NET_WM_NAME)
grep -qx '_NET_WM_NAME(UTF8_STRING) = "About"' <<<"$title" || fail "About box title: $title"
xdotool key --clearmodifiers Escape
no_dialog() { ! dialog; }
until_true 10 no_dialog || fail "the About box did not close"

close
[ "$(state)" = wsNormal ] || fail "state stored as '$(state)' after restoring"
[ "$(bounds)" = "$first" ] || fail "restoring from maximised gave '$(bounds)', not '$first'"
echo "window bounds and captions under a window manager: ok ($first)"
