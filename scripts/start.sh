#!/usr/bin/env bash
# Starts the built Orvex in the folder that holds the bundled device library: the desktop program
# when there is a display to show it on, else the command-line front end's look at one device.
# ORVEX_BUILD_DIR names another build folder than ./build.
set -euo pipefail
build=${ORVEX_BUILD_DIR:-$(dirname "$0")/../build}
cd "$build/data"
if [ -x ../src/app/orvex ]; then
  # A platform chosen by name (QT_QPA_PLATFORM) needs no display server of ours to check.
  if [ -n "${DISPLAY-}" ] || [ -n "${WAYLAND_DISPLAY-}" ] || [ -n "${QT_QPA_PLATFORM-}" ]; then
    exec ../src/app/orvex "$@"
  fi
  echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): showing the command-line front end instead." >&2
fi
# Without the desktop program: list the devices and show the text generated for one of them.
../src/cli/orvex-cli devices
../src/cli/orvex-cli generate "${1:-16F1827}"
