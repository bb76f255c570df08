#!/usr/bin/env bash
# How ./run starts the built program, without building again:
#   start_test.sh <scripts/start.sh> <build folder>
# Without a display the command-line front end shows the bundled library after a one-line notice;
# with one, the desktop program starts in the data folder with ./run's arguments.
set -euo pipefail
start=$1
build=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# No display: the real programs of this build.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ORVEX_BUILD_DIR="$build" \
  "$start" >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" -eq 0 ] || fail "exit $status without a display: $(cat "$scratch/err")"
[ "$(wc -l <"$scratch/err")" -eq 1 ] && grep -q '^No display' "$scratch/err" ||
  fail "expected a one-line notice on stderr, got: $(cat "$scratch/err")"
grep -qx 16F1827 "$scratch/out" || fail "the device list is missing"
grep -q 'CONFIG' "$scratch/out" || fail "the generated text is missing"

# A display of either kind: the desktop program, here one that reports how it was started.
fake=$scratch/build
mkdir -p "$fake/data" "$fake/src/app" "$fake/src/cli"
printf '#!/bin/sh\necho "$PWD|$*"\n' >"$fake/src/app/orvex"
printf '#!/bin/sh\necho "cli $*"\n' >"$fake/src/cli/orvex-cli"
chmod +x "$fake/src/app/orvex" "$fake/src/cli/orvex-cli"
data=$(cd "$fake/data" && pwd)
for display in DISPLAY=:7 WAYLAND_DISPLAY=wayland-7; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$display" ORVEX_BUILD_DIR="$fake" \
    "$start" one "two words" 2>&1) || fail "$display: exit $?"
  [ "$out" = "$data|one two words" ] || fail "$display: started as '$out'"
done
echo "ok"
