#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build, cross-built with MinGW-w64 and tried under Wine; the CI stage
# "windows":
#   1. Qt for Windows (scripts/windows-qt.sh: from the cache outside the clone, or built
#      there once per machine), hidapi's Windows backend and GoogleTest for Windows
#      (scripts/windows-sysroot.sh, once per machine), then the "windows" preset's build:
#      Quarnel.exe, quarnel-demo.exe, quarnelctl.exe and every test program;
#   2. Qt's DLLs and the offscreen and windows platform plugins beside them, and every test
#      under Wine through ctest, the window's with Qt's offscreen plugin as on Linux, and
#      those of the window's system menu on a virtual display, where Wine gives the window a
#      system window of its own;
#   3. quarnelctl.exe against quarnelctl built for Linux, on the simulated tracker: info,
#      get, seal, diff, set --dry-run, set, log to CSV, GPX, KML and the map page, and info
#      without a tracker (exit status 3) must give the same exit statuses, the same
#      messages and the same files byte for byte, written into folders named Ωmega and 日本;
#   4. the zip, quarnelctl-<version>-windows-x86_64.zip, in build/windows;
#   5. the installer, built, installed, used and uninstalled under Wine
#      (scripts/windows-installer.sh, on the same build).
# No display is needed. QUARNEL_CACHE (scripts/lib/cache.sh) says where the Windows
# libraries are kept.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh window tests windows
source scripts/lib/wine.sh
source scripts/lib/windows-build.sh
source scripts/lib/windows-deploy.sh

step() {
    echo "=== windows: $* (at $((SECONDS / 60)) min $((SECONDS % 60)) s)"
}

step "Qt and libraries for Windows"
windows_environment

step "build"
windows_configure
cmake --build --preset windows --parallel "$(nproc)"
exe=build/windows/bin/quarnelctl.exe
echo "quarnelctl.exe: $(stat -c %s "$exe") bytes"
windows_deploy "$QUARNEL_WINDOWS_QT" build/windows/bin platforms/qoffscreen.dll \
    platforms/qwindows.dll

step "tests under Wine"
wine_init build/windows/wine-prefix
# Wine hands Qt's variables to a program only under a WINE prefix.
export WINEQT_QPA_PLATFORM=offscreen
# Now and then Wine ends a test program at its start, before it has written anything of its
# own (Wine's start, not the test). Only a case that failed that way runs once more; a case
# that failed with output of its own failed, and is never run again. The held wineserver
# takes away the commonest such end (a server leaving as a program starts).
junit=$root/build/windows/tests.xml
wine_server_hold
trap wine_server_release EXIT
# The system menu's cases need a display (the next step); here they would only skip.
on_a_display='^SystemMenu\.'
rm -f "$junit"
if ! ctest --preset windows --parallel "$(nproc)" --output-junit "$junit" -E "$on_a_display"; then
    if [[ ! -f $junit ]]; then
        echo "windows: ctest ended before it ran the cases (above)" >&2
        exit 1
    fi
    if ! python3 scripts/lib/ctest-failures.py loud "$junit"; then
        echo "windows: tests failed under Wine (above)" >&2
        exit 1
    fi
    mapfile -t silent < <(python3 scripts/lib/ctest-failures.py silent "$junit")
    if ((${#silent[@]} == 0)); then
        echo "windows: ctest failed without a failed case" >&2
        exit 1
    fi
    echo "windows: Wine ended ${#silent[@]} test program(s) at their start;" \
        "running them once more: ${silent[*]}"
    # ctest takes a pattern: each name whole, its pattern characters taken literally.
    pattern=$(printf '%s\n' "${silent[@]}" | sed 's/[][\\.^$*+?(){}|]/\\&/g' | paste -sd '|')
    ctest --preset windows --output-junit "$junit.again" -R "^($pattern)\$"
fi

wine_server_release
trap - EXIT

step "the window's system menu, on a virtual display"
# Wine makes a window a system window of its own only where it has a display to draw on.
menu_log=$root/build/windows/system-menu-tests.log
xvfb-run -a ctest --preset windows --no-tests=error --output-on-failure -R "$on_a_display" |
    tee "$menu_log"
if grep -q '(Skipped)' "$menu_log"; then
    echo "windows: the system menu's cases skipped on the virtual display" >&2
    exit 1
fi

step "quarnelctl.exe against the Linux build"
cmake --preset default >/dev/null
cmake --build --preset default --target quarnelctl
linux=$root/build/default/bin/quarnelctl
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A profile both builds seal and write: the demo tracker's own, one value changed by hand.
(cd "$work" && "$linux" --demo get -o base.ini)
sed 's/^ring_counter = .*/ring_counter = 5/' "$work/base.ini" >"$work/edited.ini"

quarnelctl_linux() { "$linux" "$@"; }
quarnelctl_windows() { wine_run_checked "$root/$exe" "$@"; }
# Wine's own lines of every run below, kept for when one fails; what wine_run_checked says
# of a run goes to this log's standard error, never into the output compared.
export QUARNEL_WINE_LOG=$root/build/windows/wine-programs.log
rm -f "$QUARNEL_WINE_LOG"
exec 3>&2
export QUARNEL_WINE_NOTICES_FD=3
# One wineserver for the many short runs below, as for the tests above.
wine_server_hold
trap 'wine_server_release; rm -rf "$work"' EXIT

# Runs one quarnelctl command in folder $1 with the program $2; keeps its exit status and
# its output (line ends as on Linux: a Windows console writes CR LF) in the folder's log.
run() {
    local dir=$1 program=$2 status=0
    shift 2
    (cd "$dir" && "$program" "$@" >out.txt 2>err.txt) || status=$?
    {
        echo "\$ quarnelctl $* -> $status"
        tr -d '\r' <"$dir/out.txt"
        tr -d '\r' <"$dir/err.txt"
    } >>"$dir/commands.log"
    rm "$dir/out.txt" "$dir/err.txt"
}

for side in linux windows; do
    dir=$work/$side
    mkdir -p "$dir/Ωmega" "$dir/日本"
    cp "$work/edited.ini" "$dir/日本/edited.ini"
    if [[ $side == linux ]]; then program=quarnelctl_linux; else program=quarnelctl_windows; fi
    run "$dir" "$program" --demo info
    run "$dir" "$program" --demo get -o Ωmega/profile.ini
    run "$dir" "$program" seal 日本/edited.ini
    run "$dir" "$program" --demo diff 日本/edited.ini
    run "$dir" "$program" --demo set --dry-run 日本/edited.ini
    run "$dir" "$program" --demo --save-state 日本/state.json set 日本/edited.ini
    for format in csv gpx kml html; do
        run "$dir" "$program" --demo log "日本/trip.$format"
    done
    run "$dir" "$program" info
    # The time a profile was read, and so its checksum, differ from run to run.
    sed -i '/^read_at = /d; /^checksum = /d' "$dir/Ωmega/profile.ini"
done
if ! diff -r "$work/linux" "$work/windows"; then
    echo "quarnelctl.exe and quarnelctl differ (above)" >&2
    exit 1
fi
grep -q -- '-> 3$' "$work/windows/commands.log" ||
    {
        echo "info without a tracker did not end with status 3" >&2
        exit 1
    }
echo "the same files and messages: $(cd "$work/linux" && find . -type f | sort | tr '\n' ' ')"

step "zip"
(cd build/windows && cpack -G ZIP >/dev/null)
ls -l build/windows/quarnelctl-*-windows-x86_64.zip
python3 -m zipfile -l build/windows/quarnelctl-*-windows-x86_64.zip
# Unpacked anywhere, quarnelctl.exe runs with nothing beside it but its documents.
python3 -m zipfile -e build/windows/quarnelctl-*-windows-x86_64.zip "$work/unzipped"
(cd "$work"/unzipped/quarnelctl-* && wine_run_checked ./quarnelctl.exe --demo info | tr -d '\r' |
    grep '^IMEI: ') || {
    echo "quarnelctl.exe from the zip did not answer" >&2
    exit 1
}

wine_server_release
trap 'rm -rf "$work"' EXIT

step "installer"
scripts/windows-installer.sh
step "done"
