#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures the "fuzz" preset, builds every libFuzzer target and runs them, as many at
# once as the machine has cores (QUARNEL_FUZZ_JOBS sets another number): each fuzzer is
# one thread, so one at a time would leave every core but one idle.
#
#   scripts/fuzz.sh [--keep] [seconds] [fuzzer...]
#
# seconds: how long each fuzzer runs (default 60; CI gives each 25). Without fuzzer names
# every fuzzer in build/fuzz/fuzzers runs. Each starts from the corpus kept in the source
# tree (fuzz/corpus/<name>), its seeds (build/fuzz/fuzz-seeds/<name>, taken from data/) and
# the corpus it grew before (build/fuzz/corpus/<name>). A crash, leak or sanitiser report
# ends that fuzzer, makes the script's status non-zero once the others have run, and
# leaves the input that caused it in build/fuzz/artifacts/<name>/: copy it into
# fuzz/corpus/<name>/ under a name that says what it was (crash-<what>) once it is mended,
# and the default test suite replays it from then on. --keep merges what a run found into
# fuzz/corpus/<name> (only inputs that reach code the kept ones do not): the long runs
# that grow the kept corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

keep=0
if [[ ${1:-} == --keep ]]; then
    keep=1
    shift
fi
seconds=${1:-60}
shift || true
if ! [[ "$seconds" =~ ^[0-9]+$ ]]; then
    echo "usage: $0 [--keep] [seconds] [fuzzer...]" >&2
    exit 2
fi
scripts/install-deps.sh window sanitizers
source scripts/lib/symbolizer.sh
require_symbolizer "fuzz.sh"

build=build/fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --parallel "$(nproc)"

if (($# > 0)); then
    fuzzers=("$@")
else
    mapfile -t fuzzers < <(find "$build/fuzzers" -maxdepth 1 -type f -executable -printf '%f\n' | sort)
fi
if ((${#fuzzers[@]} == 0)); then
    echo "no fuzzers in $build/fuzzers" >&2
    exit 1
fi

# Undefined behaviour must stop the run like a crash does.
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=1

logs="$build/logs"
mkdir -p "$logs"

# One fuzzer's run (and, with --keep, its merge into the kept corpus); its output goes to
# its own log, shown whole when it ends so that runs side by side do not interleave.
run_fuzzer() {
    local name=$1
    local corpus="$build/corpus/$name" seeds="$build/fuzz-seeds/$name"
    local artifacts="$build/artifacts/$name/" kept="fuzz/corpus/$name"
    mkdir -p "$corpus" "$seeds" "$artifacts" "$kept"
    "$build/fuzzers/$name" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" "$kept" "$seeds" ||
        return
    if ((keep)); then
        "$build/fuzzers/$name" -merge=1 -max_len=8192 -timeout=10 "$kept" "$corpus" "$seeds" \
            2>&1 | tail -n 1
    fi
}

jobs=${QUARNEL_FUZZ_JOBS:-$(nproc)}
declare -A running=() # pid -> fuzzer
failed=()
# Waits for the next fuzzer to end and shows what it printed.
collect_one() {
    local pid status=0
    wait -n -p pid || status=$?
    local name=${running[$pid]}
    unset "running[$pid]"
    echo "=== $name: ${seconds} s"
    cat "$logs/$name.log"
    if ((status != 0)); then
        echo "=== $name failed (status $status); its input is in $build/artifacts/$name/"
        failed+=("$name")
    fi
}
for name in "${fuzzers[@]}"; do
    while ((${#running[@]} >= jobs)); do
        collect_one
    done
    run_fuzzer "$name" >"$logs/$name.log" 2>&1 &
    running[$!]=$name
done
while ((${#running[@]} > 0)); do
    collect_one
done
if ((${#failed[@]} > 0)); then
    echo "=== fuzzers that found a fault: ${failed[*]}"
    exit 1
fi
echo "=== all fuzzers ran clean"
