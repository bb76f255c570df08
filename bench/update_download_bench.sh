#!/bin/sh
# Download throughput of the update transport against curl -o, both fetching the same file from the
# loopback test server in this run, alternating, best of RUNS each; and the transport's peak memory
# growth during the download (it streams, so this must stay flat).
# Usage: bench/update_download_bench.sh [BUILD_DIR] [MB] [RUNS]      (defaults: build 200 3)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
mb=${2:-200}
runs=${3:-3}
python=/usr/bin/python3
[ -x "$python" ] || python=python3
tmp=$(mktemp -d)
fifo="$tmp/stdin"
mkfifo "$fifo"
server_pid=
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
mkdir "$tmp/root" "$tmp/out"
head -c "$((mb * 1024 * 1024))" /dev/urandom > "$tmp/root/payload.bin"

# The server ends when its standard input closes; the fifo is held open by fd 9 until we exit.
"$python" "$here/../tests/update/servers/httpserver.py" --root "$tmp/root" < "$fifo" > "$tmp/port" 2>/dev/null &
server_pid=$!
exec 9> "$fifo"
for _ in $(seq 50); do grep -q PORT "$tmp/port" 2>/dev/null && break; sleep 0.1; done
port=$(awk '{print $2}' "$tmp/port")
url="http://127.0.0.1:$port/files/payload.bin"

now() { date +%s.%N; }
lt() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
best_curl=999999 best_own=999999 own_transfer=0 own_commit=0 growth=0
for i in $(seq "$runs"); do
    start=$(now)
    curl -s -o "$tmp/out/curl.bin" "$url"
    t=$(awk -v s="$start" -v e="$(now)" 'BEGIN { print e - s }')
    lt "$t" "$best_curl" && best_curl=$t
    rm -f "$tmp/out/curl.bin"

    start=$(now)
    set -- $("$build/bench/update_download_bench" "$url" "$tmp/out/own.bin" 2>/dev/null)
    t=$(awk -v s="$start" -v e="$(now)" 'BEGIN { print e - s }')
    cmp -s "$tmp/out/own.bin" "$tmp/root/payload.bin" || { echo "downloaded file differs" >&2; exit 1; }
    if lt "$t" "$best_own"; then best_own=$t own_transfer=$1 own_commit=$2; fi
    [ "$4" -gt "$growth" ] && growth=$4
    rm -f "$tmp/out/own.bin"
done

awk -v mb="$mb" -v runs="$runs" -v c="$best_curl" -v o="$best_own" -v tr="$own_transfer" -v fl="$own_commit" -v g="$growth" 'BEGIN {
    printf "file:                      %d MB from the loopback HTTP server, best of %d runs (whole processes)\n", mb, runs
    printf "curl -o:                   %.3f s  (%.0f MB/s)\n", c, mb / c
    printf "transport program:         %.3f s  (%.0f MB/s), of which transfer %.3f s, flush to disk and rename %.3f s\n", o, mb / o, tr, fl
    printf "throughput ratio, flush excluded (curl -o does not flush): %.2f\n", c / (o - fl)
    printf "throughput ratio, flush included:                          %.2f\n", c / o
    printf "peak memory growth during the download: %d kB (largest of the runs)\n", g
}'
