#!/usr/bin/env bash
# Runs every built fuzz target for a while and prints one line per target; builds nothing.
#
#   fuzz/run.sh [-b BUILD_DIR] [-o RESULTS_DIR] [-j JOBS] [-c CPU_SECONDS] [SECONDS] [TARGET...]
#   fuzz/run.sh -m [-b BUILD_DIR] [-o RESULTS_DIR] [TARGET...]
#
# BUILD_DIR (default $ORVEX_FUZZ_BUILD or build-fuzz) holds the targets in fuzz/, built with
# `cmake --build BUILD_DIR --target fuzzers`. Each target reads its seeds from fuzz/corpus/<name>
# but writes new inputs to RESULTS_DIR/<name>/corpus (default BUILD_DIR/fuzz-results, kept between
# runs; delete it to start over) and crash, leak, timeout and out-of-memory inputs to
# RESULTS_DIR/<name>/artifacts; its log is RESULTS_DIR/<name>/fuzz.log. JOBS targets run at once
# (default 1); SECONDS is each one's time (default 60). Extra libFuzzer flags come from
# $ORVEX_FUZZ_ARGS, e.g. "-seed=1 -runs=20000". An input over 1 s counts as a finding.
#
# On a shared machine wall time says little about how long a target really ran. With -c each
# target instead runs until it has used CPU_SECONDS of processor time (SECONDS then only bounds
# the wall time), and an input counts as a finding only after 60 s of wall time, since a starved
# process can take that long for an input that needs milliseconds; give -timeout= in
# $ORVEX_FUZZ_ARGS to choose another limit.
#
# -m runs nothing: it merges what the runs found back into fuzz/corpus/<name>, so that every build's
# replay covers it. The hand-written seeds (any name that is not libFuzzer's 40-digit hash) stay;
# of the rest, old and new, libFuzzer's -merge=1 keeps only the inputs that add coverage. A
# target's folder must stay within $ORVEX_FUZZ_CORPUS_BUDGET bytes (default 1 MiB), else it is left
# as it was. One line per target gives the coverage (cov, ft) that replaying the folder reaches,
# before and after, as libFuzzer's -runs=0 reports it.
# Exits 1 when any target found something (or a merge failed or ran over its budget), 2 on bad
# usage.
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${ORVEX_FUZZ_BUILD:-build-fuzz}"
results=""
jobs=1
cpu_budget=0
merge=0
usage() {
    sed -n '4,5p' "$0" | sed 's/^# *//' >&2
    exit 2
}
while getopts "b:o:j:c:mh" opt; do
    case "$opt" in
    m) merge=1 ;;
    b) build="$OPTARG" ;;
    o) results="$OPTARG" ;;
    j) jobs="$OPTARG" ;;
    c) cpu_budget="$OPTARG" ;;
    *) usage ;;
    esac
done
shift $((OPTIND - 1))
seconds=60
if [[ $# -gt 0 && "$1" =~ ^[0-9]+$ ]]; then
    seconds="$1"
    shift
fi
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || usage
[[ "$cpu_budget" =~ ^[0-9]+$ ]] || usage
results="${results:-$build/fuzz-results}"

targets=()
if [[ $# -gt 0 ]]; then
    for name in "$@"; do
        targets+=("$build/fuzz/${name%_fuzzer}_fuzzer")
    done
else
    for exe in "$build"/fuzz/*_fuzzer; do
        [[ -x "$exe" ]] && targets+=("$exe")
    done
fi
if [[ ${#targets[@]} -eq 0 ]]; then
    echo "no fuzz targets in $build/fuzz; build them with: cmake --build $build --target fuzzers" >&2
    exit 2
fi
for exe in "${targets[@]}"; do
    [[ -x "$exe" ]] || { echo "not built: $exe" >&2; exit 2; }
done

# Prints the processor seconds process PID has used; fails once it has ended.
ticks="$(getconf CLK_TCK)"
cpu_seconds() {
    local stat fields
    stat="$(cat "/proc/$1/stat" 2>/dev/null)" || return 1
    # Fields after the command name, which may hold spaces: state is 1st, utime 12th, stime 13th.
    read -ra fields <<<"${stat##*) }"
    [[ "${fields[0]}" != Z ]] || return 1
    echo $(( (fields[11] + fields[12]) / ticks ))
}

# "cov N ft M" of replaying folder DIR with target EXE once.
replay_coverage() {
    local line
    line="$("$1" -runs=0 "$2" 2>&1 | grep -E 'INITED|DONE' | tail -1)"
    printf 'cov %6s ft %6s' "$(grep -oE 'cov: [0-9]+' <<<"$line" | cut -d' ' -f2)" \
        "$(grep -oE 'ft: [0-9]+' <<<"$line" | cut -d' ' -f2)"
}

# Merges RESULTS_DIR/<name>/corpus into fuzz/corpus/<name> and prints one line.
merge_one() {
    local exe="$1" name kept before after files bytes budget
    name="$(basename "$exe")"
    name="${name%_fuzzer}"
    kept="$here/corpus/$name"
    budget="${ORVEX_FUZZ_CORPUS_BUDGET:-1048576}"
    mkdir -p "$kept"
    before="$(replay_coverage "$exe" "$kept")"
    local fresh
    fresh="$(mktemp -d)"
    find "$kept" -maxdepth 1 -type f ! -regex '.*/[0-9a-f]\{40\}' -exec cp {} "$fresh/" \;
    local sources=("$kept")
    [[ -d "$results/$name/corpus" ]] && sources+=("$results/$name/corpus")
    if ! "$exe" -merge=1 "$fresh" "${sources[@]}" >"$fresh.log" 2>&1; then
        echo "$name: the merge failed; see $fresh.log" >&2
        rm -rf "$fresh"
        return 1
    fi
    files="$(find "$fresh" -type f | wc -l)"
    bytes="$(du -sb "$fresh" | cut -f1)"
    if (( bytes > budget )); then
        echo "$name: the merged corpus takes $bytes bytes, over the budget of $budget; left as it was" >&2
        rm -rf "$fresh" "$fresh.log"
        return 1
    fi
    find "$kept" -maxdepth 1 -type f -delete
    cp "$fresh"/* "$kept/" 2>/dev/null
    rm -rf "$fresh" "$fresh.log"
    after="$(replay_coverage "$exe" "$kept")"
    printf '%-22s before %s  after %s  files %5s  bytes %8s\n' "$(basename "$exe")" "$before" \
        "$after" "$files" "$bytes"
}

if (( merge )); then
    failed=0
    for exe in "${targets[@]}"; do
        merge_one "$exe" || failed=1
    done
    exit $failed
fi

# Runs one target; its summary line goes to RESULTS_DIR/<name>/summary.
fuzz_one() {
    local exe="$1" name base work seeds dict stamp log runs cov ft corpus findings status
    base="$(basename "$exe")"
    name="${base%_fuzzer}"
    work="$results/$name"
    seeds="$here/corpus/$name"
    dict="$here/dict/$name.dict"
    mkdir -p "$work/corpus" "$work/artifacts"
    stamp="$work/.started"
    touch "$stamp"
    log="$work/fuzz.log"
    local timeout=1
    (( cpu_budget > 0 )) && timeout=60
    local args=(-max_total_time="$seconds" -timeout="$timeout" -print_final_stats=1
                -artifact_prefix="$work/artifacts/")
    [[ -f "$dict" ]] && args+=(-dict="$dict")
    # shellcheck disable=SC2206 # word splitting of the extra flags is wanted
    args+=(${ORVEX_FUZZ_ARGS:-})
    local dirs=("$work/corpus")
    [[ -d "$seeds" ]] && dirs+=("$seeds")
    local started=$SECONDS
    # Processor seconds tell how much of the wall time the target really ran on a shared machine.
    # They are sampled from /proc while it runs, so the figure can fall short by one interval.
    "$exe" "${args[@]}" "${dirs[@]}" >"$log" 2>&1 &
    local pid=$! cpu=0 now stopping=0
    while now="$(cpu_seconds "$pid")"; do
        (( now > cpu )) && cpu=$now
        if (( cpu_budget > 0 && cpu >= cpu_budget && !stopping )); then
            # SIGUSR1 makes libFuzzer finish the current input and print its final statistics.
            kill -USR1 "$pid" 2>/dev/null
            stopping=1
        fi
        sleep 2
    done
    wait "$pid"
    status=$?
    local wall=$((SECONDS - started))

    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    [[ -n "$runs" ]] || runs="$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#')"
    cov="$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)"
    ft="$(grep -oE 'ft: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)"
    corpus="$(find "$work/corpus" -type f | wc -l)"
    findings="$(find "$work/artifacts" -type f -newer "$stamp" \
        \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)"
    # A target that stopped on a sanitizer report without leaving an input still found something.
    if [[ "$findings" -eq 0 && "$status" -ne 0 ]]; then
        findings=1
    fi
    printf '%-22s %5ss  cpu %5ss  runs %10s  cov %6s  ft %6s  corpus %5s  findings %s\n' \
        "$base" "$wall" "${cpu:-?}" "${runs:-?}" "${cov:-?}" "${ft:-?}" "$corpus" "$findings" >"$work/summary"
}

for exe in "${targets[@]}"; do
    while [[ $(jobs -rp | wc -l) -ge $jobs ]]; do
        wait -n
    done
    fuzz_one "$exe" &
done
wait

found=0
for exe in "${targets[@]}"; do
    name="$(basename "$exe")"
    summary="$results/${name%_fuzzer}/summary"
    cat "$summary"
    n="$(grep -oE 'findings [0-9]+' "$summary" | cut -d' ' -f2)"
    [[ "${n:-1}" -eq 0 ]] || found=1
done
[[ $found -eq 0 ]] || echo "findings are in $results/<target>/artifacts; logs in $results/<target>/fuzz.log" >&2
exit $found
