#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR below a prefix with characters that need quoting,
# checks the layout, the desktop files and manual pages, then starts the installed program through
# its desktop entry's Exec line from an unrelated folder on a private X server and loads a device
# through the real window.
#   install_test.sh <build folder> <application id> <1 when the build has the updater>
set -euo pipefail
build=$1
appid=$2
with_updater=$3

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
  for f in "$work"/*.log; do [ -f "$f" ] && { echo "--- $(basename "$f")" >&2; cat "$f" >&2; }; done
  exit 1
}

prefix="/opt/Orvex \"test\" \$1 %u"
destdir=$work/dest
DESTDIR=$destdir cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install failed"
root=$destdir$prefix

# The program folder keeps programs and device library together; launchers beside it in bin.
for f in bin/orvex bin/orvex-cli lib/orvex/orvex lib/orvex/orvex-cli; do
  [ -x "$root/$f" ] || fail "$f is missing or not executable"
done
if [ "$with_updater" = 1 ]; then
  [ -x "$root/lib/orvex/wusetup" ] || fail "the updater is not in the program folder"
fi
[ -s "$root/lib/orvex/PIC/DEVICES.txt" ] || fail "no device catalogue in the program folder"
[ -s "$root/lib/orvex/PIC/PIC16F1827.cfgtree" ] || fail "no device trees in the program folder"

for size in 16 22 24 32 48 64 128 256; do
  png=$root/share/icons/hicolor/${size}x${size}/apps/$appid.png
  [ "$(identify -format '%wx%h' "$png" 2>/dev/null)" = "${size}x${size}" ] || fail "icon $png is not ${size}x${size}"
done
[ -s "$root/share/icons/hicolor/scalable/apps/$appid.svg" ] || fail "no scalable icon"

desktop=$root/share/applications/$appid.desktop
desktop-file-validate "$desktop" >"$work/desktop-file-validate.log" 2>&1 || fail "desktop-file-validate"
[ -z "$(cat "$work/desktop-file-validate.log")" ] || fail "desktop-file-validate has remarks"
appstreamcli validate --no-net "$root/share/metainfo/$appid.metainfo.xml" >"$work/appstreamcli.log" 2>&1 ||
  fail "appstreamcli validate"
grep -qx "Icon=$appid" "$desktop" || fail "the desktop entry names another icon"

# The Exec line as a desktop would read it: the string escapes, then the quoting rules.
exec_path=$(python3 - "$desktop" <<'PY'
import sys
line = next(l for l in open(sys.argv[1], encoding="utf-8") if l.startswith("Exec="))[5:].rstrip("\n")
line = line.replace("\\\\", "\\")
args, arg, quoted, i = [], None, False, 0
while i < len(line):
    c = line[i]
    if quoted and c == "\\" and line[i + 1:i + 2] in ('"', "`", "$", "\\"):
        arg, i = (arg or "") + line[i + 1], i + 2
        continue
    if c == '"':
        quoted, arg = not quoted, arg or ""
    elif c == " " and not quoted:
        if arg is not None:
            args.append(arg)
        arg = None
    else:
        arg = (arg or "") + ("%" if line[i:i + 2] == "%%" else c)
        i += line[i:i + 2] == "%%"
    i += 1
if arg is not None:
    args.append(arg)
print(args[0] if len(args) == 1 else "not one argument: %r" % args)
PY
)
[ "$exec_path" = "$prefix/bin/orvex" ] || fail "Exec starts \"$exec_path\", not \"$prefix/bin/orvex\""

for program in orvex orvex-cli; do
  page=$root/share/man/man1/$program.1.gz
  text=$(zcat "$page")
  grep -q "^\.TH ${program^^} \"1\"" <<<"$text" || fail "$page is not a manual page of $program"
  grep -q 'version' <<<"$text" || fail "$page does not document --version"
done

# From an unrelated folder, without a display.
mkdir "$work/elsewhere"
cd "$work/elsewhere"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/bin/orvex" --version) || fail "orvex --version"
cli_version=$("$root/bin/orvex-cli" --version) || fail "orvex-cli --version"
[ "${version#orvex (Orvex) }" = "${cli_version#orvex-cli (Orvex) }" ] && [ "$version" != "${version#orvex (Orvex) }" ] ||
  fail "versions differ: \"$version\" and \"$cli_version\""
# (Output is captured first: grep -q would end the pipe early.)
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/bin/orvex" --help) && grep -q '^Usage: orvex' <<<"$out" ||
  fail "orvex --help"
out=$("$root/bin/orvex-cli" devices) && grep -qx 16F1827 <<<"$out" ||
  fail "orvex-cli devices does not list the installed library"
out=$("$root/bin/orvex-cli" generate 16F1827) && grep -q 'CONFIG' <<<"$out" || fail "orvex-cli generate"
# File arguments stay relative to the caller's folder.
cp "$root/lib/orvex/PIC/PIC16F1827.cfgtree" tree.cfgtree
"$root/bin/orvex-cli" unscramble tree.cfgtree tree.txt || fail "orvex-cli unscramble with relative paths"
[ -s tree.txt ] || fail "unscramble wrote elsewhere"

# Xvfb picks a free display number itself and writes it to descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -1 "$work/display")
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run ORVEX_TRACE_INSTANCE=1 QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

"$destdir$exec_path" >"$work/orvex.log" 2>&1 &
orvex=$!
pids+=("$orvex")
window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$orvex" --name '^Orvex$' | head -1)
[ -n "$window" ] || fail "the main window did not appear"
# A missing device library shows an error box, also titled "Orvex", before the main window.
sleep 0.5
width=$(xwininfo -id "$window" | sed -n 's/^ *Width: //p')
[ "$width" -ge 1000 ] && [ "$(xdotool search --onlyvisible --name '^Orvex$' | wc -l)" = 1 ] ||
  fail "an error box is open (window $width wide)"

wm_class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*", "\(.*\)"$/\1/p')
grep -qx "StartupWMClass=$wm_class" "$desktop" || fail "the window's class \"$wm_class\" is not the desktop entry's"
icon=$(xprop -id "$window" _NET_WM_ICON) && grep -q 'Icon (48 x 48)' <<<"$icon" || fail "the window has no icon"

# The tree below the options area and the filter box: empty before a device is loaded.
tree_colours() {
  import -window "$window" "$work/window.png" &&
    convert "$work/window.png" -crop 270x380+10+165 +repage -format '%k' info: || echo 0
}
timeout 10 xdotool windowfocus --sync "$window" || fail "cannot focus the main window"
sleep 0.5
empty=$(tree_colours)
xdotool mousemove --window "$window" 90 30 click --repeat 3 1
xdotool key ctrl+a
xdotool type --delay 30 16F1827
xdotool key Return
loaded=0
for _ in $(seq 20); do
  sleep 0.5
  loaded=$(tree_colours)
  [ "$loaded" -gt 16 ] && break
done
[ "$empty" -le 4 ] && [ "$loaded" -gt 16 ] || fail "no device in the tree (colours $empty before, $loaded after)"
# An error box (a missing device library) would be a second window with the same title.
[ "$(xdotool search --onlyvisible --name '^Orvex$' | wc -l)" = 1 ] || fail "an error box is open"

# A second start through the launcher hands its first argument over unchanged; --version does not.
odd="it's \"quoted\" \$HOME * ; & | <x>"
"$root/bin/orvex" "$odd" second >"$work/second.log" 2>&1 || fail "the second start ended with an error"
grep -qF "instance text received: \"$odd\"" "$work/orvex.log" || fail "the argument was not handed over unchanged"
[ "$("$root/bin/orvex" --version)" = "$version" ] || fail "orvex --version beside a running copy"
if grep -qF 'instance text received: "--version"' "$work/orvex.log"; then fail "--version was handed over"; fi

xdotool key alt+f
sleep 0.3
xdotool key x
for _ in $(seq 100); do kill -0 "$orvex" 2>/dev/null || break; sleep 0.1; done
kill -0 "$orvex" 2>/dev/null && fail "orvex did not close after File > Exit"
status=0
wait "$orvex" || status=$?
[ "$status" = 0 ] || fail "orvex exited with $status"
echo "installed program: ok"
