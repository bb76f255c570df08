#!/usr/bin/env bash
# Builds the Debian package with cpack, unpacks it with dpkg-deb and checks that it holds the
# layout of a plain installation below /usr, with its dependencies computed and working programs.
#   deb_test.sh <build folder> <project version>
set -euo pipefail
build=$1
version=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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
echo "Debian package: ok"
