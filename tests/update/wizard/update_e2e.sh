#!/usr/bin/env bash
# The whole update cycle in the desktop program on a private X server, with real keyboard and
# pointer events: Help > Check for Updates finds a newer version on a loopback server, shows what's
# new and the licence, downloads a data file and a newer copy of the program itself, and on Restart
# the program ends, the updater replaces it and the new copy starts with the settings of the old.
#
#   update_e2e.sh ORVEX ORVEX_CLI SERVER_SCRIPT [SCREENSHOT_FOLDER]
set -euo pipefail
orvex=$(readlink -f "$1")
cli=$(readlink -f "$2")
server_script=$(readlink -f "$3")
shots=${4:+$(readlink -f "$4")}

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  # The restarted copy is not our child.
  [ -n "${new:-}" ] && kill -9 "$new" 2>/dev/null || true
  exec 8>&- || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/*.log; do [ -f "$f" ] && { echo "--- $(basename "$f")" >&2; cat "$f" >&2; }; done
  shot failure || true
  exit 1
}
shot() {
  [ -n "$shots" ] || return 0
  mkdir -p "$shots"
  import -window root "$shots/$1.png"
}
# wait_for FILE TEXT: waits up to 30 s for a line containing TEXT.
wait_for() {
  for _ in $(seq 600); do
    grep -qF -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}
# wait_window NAME: the id of the visible window with that exact title (30 s at most).
wait_window() {
  local id=""
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
# click_at WINDOW X Y: a real pointer click at a point of the window's client area.
click_at() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + $2)) $((Y + $3)) click 1
}

mkdir -p "$work/app/PIC" "$work/server" "$work/tmp" "$work/home/Documents" "$work/config" "$work/run"
chmod 700 "$work/run"
printf 'PIC16F84\r\nPIC18F4550\r\n' >"$work/app/PIC/DEVICES.txt"
cp "$orvex" "$work/app/orvex"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run TMPDIR=$work/tmp
export XDG_DOCUMENTS_DIR=$work/home/Documents ORVEX_TRACE_INSTANCE=1 QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY SESSION_MANAGER

# The update: the same program with a higher version in its version section, and a data file.
# objcopy writes its input back even when it only dumps, and the build's program may be running
# in a parallel test: dump from the copy and write aside.
objcopy --dump-section ".orvex_version=$work/section" "$work/app/orvex" "$work/dumped"
rm -f "$work/dumped"
old_version=$("$cli" version "$orvex" | sed -n 's/^Fixed file version: //p')
[ -n "$old_version" ] || fail "the program carries no version"
new_version=9.8.7.6
sed "s/$old_version/$new_version/g" "$work/section" >"$work/section.new"
objcopy --update-section ".orvex_version=$work/section.new" "$orvex" "$work/server/orvex_NEW"
printf 'Version %s\r\n- Faster start\r\n- Fewer clicks\r\n' "$new_version" >"$work/server/whatsnew.txt"
printf 'Licence agreement for the test.\r\nUse at your own risk.\r\n' >"$work/server/eula.txt"
printf 'device notes\n' >"$work/server/notes.txt"

# The loopback server; it ends when descriptor 8 closes.
mkfifo "$work/server.in"
python3 "$server_script" --root "$work/server" <"$work/server.in" >"$work/server.log" 2>&1 &
pids+=($!)
exec 8>"$work/server.in"
wait_for "$work/server.log" "PORT " || fail "the update server did not start"
root="http://127.0.0.1:$(sed -n 's/^PORT //p' "$work/server.log")"
base=$root/files
cat >"$work/server/Orvex.INF" <<INF
[update]
newversion=$new_version
localversion={APP}\\orvex
descr=Faster start and fewer clicks.
[application]
appupdate=1
appname={APP}\\orvex
appcomps=orvex_NEW
[whatsnew]
file=$base/whatsnew.txt
[eula]
file=$base/eula.txt
[files]
count=3
[file1]
url=$base/notes.txt
targetdir={APP}\\
descr=Device notes
filesize=13
[file2]
url=$base/orvex_NEW
descr=Orvex
filesize=$(stat -c %s "$work/server/orvex_NEW")
[file3]
url=$root/slow?chunks=60&size=4096&interval=0.05
targetdir={TMP}
descr=Examples (slow to download)
filesize=245760
INF
export ORVEX_UPDATE_URL=$base/Orvex.INF

# -noreset: without it the server resets when its last client leaves (the old copy, as it ends
# for the updater), and a connection made during the reset, the restarted copy's, can fail.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -1 "$work/display")

cd "$work/app"
"$work/app/orvex" >"$work/first.log" 2>&1 &
first=$!
pids+=("$first")
wait_for "$work/first.log" "main window shown" || fail "the program shows no window"
main=$(wait_window Orvex) || fail "no main window"
xdotool windowfocus --sync "$main"
shot 01-main

# Help follows Edit in the menu bar: Alt+E opens Edit, Right moves on to Help with its first
# usable entry, Check for Updates, highlighted.
xdotool key --window "$main" alt+e
sleep 0.3
xdotool key Right
sleep 0.3
shot 02-help-menu
xdotool key Return
wizard=$(wait_window "Check for Updates") || fail "the wizard did not open"
# The check runs at once; the version page's button takes the focus when it is done.
sleep 2
shot 03-version-page
xdotool key --window "$wizard" space          # Get update
sleep 1.5
shot 04-whats-new
xdotool key --window "$wizard" space          # Next
sleep 1.5
shot 05-licence
click_at "$wizard" $((136 + 8)) $((8 + 228))  # I accept
sleep 0.3
click_at "$wizard" $((136 + 224 + 45)) $((8 + 224 + 12))  # Next
sleep 1.5
shot 06-components
xdotool key --window "$wizard" space          # Next: download
sleep 1
shot 07-download-1
sleep 1
shot 07-download-2
sleep 3
shot 08-complete
[ -f "$work/app/notes.txt" ] || fail "the data file is not in place"
xdotool key --window "$wizard" space          # Restart
question=$(wait_window Orvex) || fail "no question"
sleep 0.5
shot 09-question
xdotool key Return                            # Yes

# The old process ends; the updater replaces the program and starts it again.
for _ in $(seq 300); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
kill -0 "$first" 2>/dev/null && fail "the old process did not end"
settings=$work/config/Tarnwell/Orvex/user.reg
grep -q 'CPU_ComboBox.Text' "$settings" || fail "the old process saved no settings"
cp "$settings" "$work/settings.saved"
new=""
for _ in $(seq 300); do
  for w in $(xdotool search --onlyvisible --name '^Orvex$' 2>/dev/null || true); do
    p=$(xdotool getwindowpid "$w" 2>/dev/null || true)
    [ -n "$p" ] && [ "$p" != "$first" ] && new=$p
  done
  [ -n "$new" ] && break
  sleep 0.1
done
[ -n "$new" ] || fail "the program was not started again"
[ "$(readlink -f "/proc/$new/exe")" = "$work/app/orvex" ] || fail "another program was started"
sleep 1
shot 10-restarted
[ "$("$cli" version "$work/app/orvex" | sed -n 's/^Fixed file version: //p')" = "$new_version" ] ||
  fail "the program file was not replaced"
cmp -s "$settings" "$work/settings.saved" || fail "the settings of the old process are gone"

# The new copy's About box names the new version.
main=$(xdotool search --onlyvisible --pid "$new" --name '^Orvex$' | head -1)
xdotool windowfocus --sync "$main"
xdotool key --window "$main" alt+e
sleep 0.3
xdotool key Right Down Return
wait_window About >/dev/null || fail "no About box in the new copy"
sleep 0.5
shot 11-about
echo "update cycle complete: $old_version -> $new_version"
