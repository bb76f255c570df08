#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer into ./build-asan and runs the tests
# there with leak checks on. Undefined behaviour halts the test that meets it.
#
#   scripts/sanitize.sh [CTEST_ARGS...]     e.g. scripts/sanitize.sh -L unit
#
# Leaks in the system libraries (Qt's plugins, fontconfig, X) are suppressed by
# tests/sanitizers/lsan.supp, each entry with its reason; our own code's leaks are never suppressed.
# Skipped here, because the ordinary run covers them and they would take most of the time:
#   devicedata.assemble_library  generates and assembles every device of the library
#   packaging.deb                builds a Debian package, which is never made from this build
#   update.wizard.e2e            drives the wizard by keystrokes with fixed waits, which an
#                                instrumented build on a loaded machine overruns
# Set ORVEX_SANITIZE_JOBS to limit the build's parallel jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
# Paths inside the clone are hashed relative to it, so another clone on this machine hits the cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
root="$PWD"
skip='^(devicedata\.assemble_library|packaging\.deb|update\.wizard\.e2e)$'

export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# The build runs instrumented programs too (the device library generator, the manual pages).
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEX_WERROR=ON \
    -DORVEX_SANITIZE=ON -DORVEX_BENCH=OFF >/dev/null
cmake --build build-asan ${ORVEX_SANITIZE_JOBS:+-j "$ORVEX_SANITIZE_JOBS"}

cd build-asan
ctest --output-on-failure --timeout 900 -j2 -E "$skip" "$@"
