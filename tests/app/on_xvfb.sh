#!/usr/bin/env bash
# Runs a test program on a private X server of its own:
#   on_xvfb.sh [--screen WIDTHxHEIGHT] [--openbox] <program> [arguments...]
# The program talks to it through Qt's xcb platform and may send it real input with xdotool.
# --openbox adds a window manager that frames, places and maximises windows as a desktop's does.
set -euo pipefail

screen=1280x1024
openbox=false
while [ $# -gt 0 ]; do
  case $1 in
    --screen) screen=$2; shift 2 ;;
    --openbox) openbox=true; shift ;;
    *) break ;;
  esac
done

work=$(mktemp -d)
xvfb=
wm=
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/run"
chmod 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

# Xvfb picks a free display number itself and writes it to descriptor 3. -noreset keeps it from
# resetting whenever its last client leaves; a client connecting during a reset can fail.
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
if [ ! -s "$work/display" ]; then
  echo "FAIL: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=:$(head -1 "$work/display")

if $openbox; then
  wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  # On a loaded machine the window manager's first connection now and then fails; it gets a
  # second go.
  for attempt in 1 2; do
    openbox >"$work/openbox.log" 2>&1 &
    wm=$!
    for _ in $(seq 400); do wm_running && break; sleep 0.05; done
    wm_running && break
    if [ "$attempt" = 2 ]; then
      echo "FAIL: openbox did not start" >&2
      cat "$work/openbox.log" >&2
      exit 1
    fi
  done
fi

"$@"
