#!/bin/sh
# Rewrites every golden file (the expected output kept in tests/fixtures/) from the current build
# and shows what changed. The tests labelled golden write their files instead of comparing when
# ORVEX_UPDATE_GOLDEN=1 is set; this builds, runs them that way, and prints git's diff.
# Usage: scripts/update-golden.sh [BUILD_DIR]   (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build"
ORVEX_UPDATE_GOLDEN=1 ctest --test-dir "$build" -L golden --output-on-failure
cd "$root"
git status --short -- tests/fixtures
git --no-pager diff --stat -- tests/fixtures
git --no-pager diff -- tests/fixtures
