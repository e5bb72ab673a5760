#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures the "fuzz" preset, builds every libFuzzer target and runs each one in turn.
#
#   scripts/fuzz.sh [--keep] [seconds] [fuzzer...]
#
# seconds: how long each fuzzer runs (default 60; CI gives each 40). Without fuzzer names
# every fuzzer in build/fuzz/fuzzers runs. Each starts from the corpus kept in the source
# tree (fuzz/corpus/<name>), its seeds (build/fuzz/fuzz-seeds/<name>, taken from data/) and
# the corpus it grew before (build/fuzz/corpus/<name>). A crash, leak or sanitiser report
# stops the script with a non-zero status and leaves the input that caused it in
# build/fuzz/artifacts/<name>/: copy it into fuzz/corpus/<name>/ under a name that says
# what it was (crash-<what>) once it is mended, and the default test suite replays it from
# then on. --keep merges what a run found into fuzz/corpus/<name> (only inputs that reach
# code the kept ones do not): the long runs that grow the kept corpus.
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

for name in "${fuzzers[@]}"; do
    corpus="$build/corpus/$name"
    seeds="$build/fuzz-seeds/$name"
    artifacts="$build/artifacts/$name/"
    kept="fuzz/corpus/$name"
    mkdir -p "$corpus" "$seeds" "$artifacts" "$kept"
    echo "=== $name: ${seconds} s"
    "$build/fuzzers/$name" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" "$kept" "$seeds"
    if ((keep)); then
        "$build/fuzzers/$name" -merge=1 -max_len=8192 -timeout=10 "$kept" "$corpus" "$seeds" \
            2>&1 | tail -n 1
    fi
done
echo "=== all fuzzers ran clean"
