#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Hunts tests that fail by chance: runs a suite with every case repeated until it fails
# (at most REPEATS times), with more test programs at once than the machine has cores and
# a busy worker on every core beside them, and prints each case that failed with its
# failure message. A case that fails here fails now and then in CI too: mend its wait
# (docs/testing.md), never rerun it.
#
# Usage: scripts/flake-hunt.sh [--sanitizers | --preset NAME...] [--jobs N] [--filter REGEX]
#                              [REPEATS]
#   REPEATS        runs of each case at most (default 10)
#   --sanitizers   also the address- and thread-sanitised suites (presets asan, tsan)
#   --preset NAME  only this suite (default, asan or tsan); may be given more than once
#   --jobs N       test programs at once (default: twice the cores)
#   --filter REGEX only the cases whose names match (ctest -R)
# Exit status: 0 when no case failed, 1 when one did, 2 on misuse.
# Meant for a quiet moment or a machine of its own: put `nice -n 10` in front on a machine
# shared with others (the busy workers inherit it, so they still compete with the tests).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

repeats=10
jobs=$(($(nproc) * 2))
presets=()
filter=()
while (($# > 0)); do
    case $1 in
    --sanitizers) presets+=(default asan tsan) ;;
    --preset)
        presets+=("${2:?--preset needs a name}")
        shift
        ;;
    --jobs)
        jobs=${2:?--jobs needs a number}
        shift
        ;;
    --filter)
        filter=(-R "${2:?--filter needs a pattern}")
        shift
        ;;
    -h | --help)
        sed -n '/^# Usage/,/^# Exit/p' "$0" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    *[!0-9]* | '')
        echo "flake-hunt: unknown argument '$1' (see --help)" >&2
        exit 2
        ;;
    *) repeats=$1 ;;
    esac
    shift
done
((${#presets[@]} > 0)) || presets=(default)
((repeats >= 1 && jobs >= 1)) || {
    echo "flake-hunt: REPEATS and --jobs must be at least 1" >&2
    exit 2
}

scripts/install-deps.sh

results=$(mktemp -d)
busy=()
stop_busy() {
    local pid
    for pid in "${busy[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${busy[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    busy=()
}
trap 'stop_busy; rm -rf "$results"' EXIT

failed=0
summary=()
for preset in "${presets[@]}"; do
    echo "=== flake-hunt: building $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --parallel "$(nproc)"

    # The contention: one worker spinning on each core for as long as the suite runs.
    for ((i = 0; i < $(nproc); ++i)); do
        bash -c 'while :; do :; done' &
        busy+=($!)
    done
    junit=$results/$preset.xml
    start=$SECONDS
    echo "=== flake-hunt: $preset, each case up to $repeats times, $jobs at once," \
        "${#busy[@]} busy workers"
    status=0
    QT_QPA_PLATFORM=offscreen ctest --preset "$preset" "${filter[@]}" --parallel "$jobs" \
        --repeat "until-fail:$repeats" --output-junit "$junit" --quiet || status=$?
    stop_busy
    took=$((SECONDS - start))

    # Every case that failed (or timed out), with the lines of its output that say why.
    report=$(python3 scripts/lib/ctest-failures.py report "$junit")
    read -r ran bad <<<"${report%%$'\n'*}"
    if [[ "$report" == *$'\n'* ]]; then
        echo "${report#*$'\n'}"
    fi
    summary+=("$preset: $ran cases, up to $repeats runs each, $bad failed, $took s")
    if ((bad > 0 || status != 0)); then
        failed=1
    fi
done

echo "=== flake-hunt summary"
printf '%s\n' "${summary[@]}"
if ((failed)); then
    echo "=== flake-hunt: some case failed (above)"
    exit 1
fi
echo "=== flake-hunt: no case failed"
