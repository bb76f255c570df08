#!/usr/bin/env bash
# Builds the Debian package with cpack, unpacks it with dpkg-deb and checks that it holds the
# layout of a plain installation below /usr, with its dependencies computed and working programs;
# where it may, installs it and checks that the installed copy leaves its updates to dpkg.
#   deb_test.sh <build folder> <project version>
set -euo pipefail
build=$1
version=$2

work=$(mktemp -d)
installed=""
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "$installed" ] && dpkg -r orvex >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/*.log; do [ -f "$f" ] && { echo "--- $(basename "$f")" >&2; cat "$f" >&2; }; done
  exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || fail "cpack"
debs=("$work"/out/*.deb)
[ "${#debs[@]}" = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made ${#debs[@]} packages"
deb=${debs[0]}

[ "$(dpkg-deb -f "$deb" Package)" = orvex ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libqt6core6 libqt6widgets6 libcurl4; do
  grep -q "\b$lib\b" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Recommends)" = gputils ] || fail "gputils is not recommended"

dpkg-deb -x "$deb" "$work/deb" || fail "dpkg-deb -x"
DESTDIR=$work/plain cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 || fail "cmake --install"
( cd "$work/deb" && find . | sort ) >"$work/deb.list"
( cd "$work/plain" && find . | sort ) >"$work/plain.list"
diff "$work/plain.list" "$work/deb.list" >"$work/layout.log" || fail "the package's layout differs from the installation"
grep -qx 'Exec=/usr/bin/orvex' "$work/deb/usr/share/applications/"*.desktop || fail "the desktop entry does not start /usr/bin/orvex"

# The stripped programs keep their version fields, and the launchers work from the unpacked tree.
cd "$work"
fields=$(deb/usr/bin/orvex-cli version deb/usr/lib/orvex/orvex) || fail "orvex-cli version"
grep -q "FileVersion" <<<"$fields" || fail "the packaged orvex lost its version fields: $fields"
devices=$(deb/usr/bin/orvex-cli devices) || fail "orvex-cli devices"
grep -qx 16F1827 <<<"$devices" || fail "the packaged device library does not list 16F1827"

# Installable here: apt resolves every dependency (a simulation changes nothing).
if command -v apt-get >/dev/null; then
  apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 || fail "apt-get cannot install the package"
  grep -q '^Inst orvex ' "$work/apt.log" || fail "apt-get would not install orvex"
fi
# Installed from the package, the copy is the package manager's to update: the command line and
# Help > Check for Updates say so and fetch nothing. Only where the test may install packages and
# no orvex is installed already.
if [ "$(id -u)" != 0 ]; then
  echo "installed package: skipped (installing needs root)"
elif dpkg-query -W orvex >/dev/null 2>&1 || [ -e /usr/lib/orvex ]; then
  echo "installed package: skipped (an orvex is installed already)"
else
  installed=1
  dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || fail "dpkg -i"
  dpkg -S /usr/lib/orvex/orvex >/dev/null || fail "dpkg does not know the installed program"
  expected="This copy of Orvex is updated by the system's package manager."
  # A control file that offers an update, were it read.
  printf '[update]\nunconditional=1\n' >"$work/Orvex.INF"
  for mode in check run; do
    out=$(ORVEX_UPDATE_URL=$work/Orvex.INF /usr/bin/orvex-cli update $mode 2>&1) ||
      fail "orvex-cli update $mode exits $?: $out"
    [ "$out" = "$expected" ] || fail "orvex-cli update $mode says: $out"
  done

  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=:$(head -1 "$work/display")
  export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=xcb
  export ORVEX_UPDATE_URL=$work/Orvex.INF
  unset WAYLAND_DISPLAY
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  /usr/bin/orvex >"$work/orvex.log" 2>&1 &
  orvex=$!
  pids+=("$orvex")
  main=$(timeout 30 xdotool search --sync --onlyvisible --pid "$orvex" --name '^Orvex$' | head -1)
  [ -n "$main" ] || fail "the installed program shows no window"
  timeout 10 xdotool windowfocus --sync "$main" || fail "cannot focus the main window"
  sleep 0.5
  [ "$(xdotool search --onlyvisible --name '^Orvex$' | wc -l)" = 1 ] || fail "a box is open before the check"
  # Help follows Edit: Alt+E, Right highlights Check for Updates.
  xdotool key --window "$main" alt+e
  sleep 0.3
  xdotool key Right
  sleep 0.3
  xdotool key Return
  # The box: a dialog window with the program's title (the closing menu is a popup).
  dialogs() {
    for w in $(xdotool search --onlyvisible --name '^Orvex$' 2>/dev/null); do
      xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG && echo "$w"
    done
    return 0
  }
  box=""
  for _ in $(seq 100); do
    box=$(dialogs | head -1)
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || fail "Check for Updates showed no box"
  sleep 1
  xdotool search --onlyvisible --name '^Check for Updates$' >/dev/null && fail "the update wizard opened"
  # The box's text is the line the command line printed above; it is one line with an OK button.
  height=$(xwininfo -id "$box" | sed -n 's/^ *Height: //p')
  [ "$height" -lt 200 ] || fail "the box is $height pixels high"
  timeout 10 xdotool windowfocus --sync "$box" || fail "cannot focus the box"
  xdotool key Return
  for _ in $(seq 50); do [ -z "$(dialogs)" ] && break; sleep 0.1; done
  [ -z "$(dialogs)" ] || fail "the box did not close"
  kill -0 "$orvex" || fail "the program ended with the box"
  kill "$orvex"
  echo "installed package: updated by the package manager"
fi
echo "Debian package: ok"
