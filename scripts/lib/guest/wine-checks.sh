# SPDX-FileCopyrightText: 2026 The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# The Windows programs under Wine on the real kernel's USB stack, in the test machine:
# sourced by checks.sh (its record function, $src, $out and $bin). Wine's HID bus driver
# reads the gadget tracker's hidraw node and presents it to the Windows programs as a HID
# device, as it does on a Linux desktop.
#
# The host shares (scripts/lib/wine-guest.sh) a Wine prefix as the 9p tag "wineprefix"
# and udev's daemon as "udev"; without them (kernel-test.sh --no-windows) nothing runs
# here.
mkdir -p /wine-prefix-shared /udev
if ! mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144,cache=loose,ro \
    wineprefix /wine-prefix-shared 2>/dev/null ||
    ! mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144,cache=loose,ro \
        udev /udev 2>/dev/null; then
    echo "SKIP windows (no Wine prefix shared with this machine)" >>"$out/results.txt"
    return 0
fi

export WINEPREFIX=/tmp/wine-prefix
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
export QUARNEL_WINE=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
export QUARNEL_WINDOWS_BIN=${QUARNEL_WINDOWS_BIN:-$src/build/windows/bin}
# As scripts/lib/wine.sh sets them for the window's tests on the host.
export WINEQT_QPA_PLATFORM=offscreen
export WINEQT_QPA_FONTDIR=Z:/usr/share/fonts/truetype/dejavu
export WINEQT_FORCE_STDERR_LOGGING=1

# Wine's HID driver hears of trackers plugged in and out from udev's events. Only the
# events are wanted: every rule file is masked, so udev runs nothing for them.
start_udev() {
    mkdir -p /run/udev/rules.d
    local rule
    for rule in /usr/lib/udev/rules.d/*.rules /etc/udev/rules.d/*.rules; do
        [[ -e "$rule" ]] && ln -sf /dev/null "/run/udev/rules.d/${rule##*/}"
    done
    # udevadm is udev's daemon when it is called by that name.
    local udevadm=/udev/bin/udevadm
    (exec -a systemd-udevd "$udevadm" --daemon) || return 1
    for _ in $(seq 100); do
        [[ -S /run/udev/control ]] && return 0
        sleep 0.1
    done
    return 1
}
record udev start_udev

# The shared prefix is too large to copy into this machine's memory: Wine gets a tree of
# links to it, with its own copies of what it writes (the registry files), and drive links
# that point into the writable tree.
wine_prefix() {
    cp -rs /wine-prefix-shared "$WINEPREFIX" || return 1
    local file
    for file in /wine-prefix-shared/*.reg /wine-prefix-shared/.update-timestamp; do
        rm "$WINEPREFIX/${file##*/}"
        cp "$file" "$WINEPREFIX/"
    done
    rm -f "$WINEPREFIX/dosdevices/c:" "$WINEPREFIX/dosdevices/z:" "$WINEPREFIX/wineserver"
    ln -s ../drive_c "$WINEPREFIX/dosdevices/c:"
    ln -s / "$WINEPREFIX/dosdevices/z:"
    wine_session
}

# A Wine session of its own for each test program. The first Wine process starts Wine's
# services and drivers, which keep its standard error: the session's log, not a test's.
# The server stays until the next session or the end of the checks.
#
# Wine 8.0's driver host (the process that runs its HID drivers) has been seen to crash
# ("Unhandled page fault") while gadgets came and went, after the transaction suite had run
# three times in one session; from then on Wine showed no tracker plugged in. A session
# per program keeps what one program's unplugs did to Wine from failing the next program,
# and wine_drivers_lived says so when it happens, rather than leaving a tracker Wine does
# not show to explain.
wine_session() {
    "$wineserver" -k 2>/dev/null
    "$wineserver" -w
    "$wineserver" -p
    "$QUARNEL_WINE" "$QUARNEL_WINDOWS_BIN/quarnelctl.exe" --version
}

# The session whose log is $1 still has its drivers: nothing of Wine crashed in it.
wine_drivers_lived() {
    if grep -E "Unhandled|starting debugger" "$out/logs/$1.log"; then
        echo "Wine's driver host crashed in the session of $1.log (Wine's own fault; the" \
            "HID devices it showed are gone until Wine starts again)"
        return 1
    fi
}
record wine-start wine_prefix

# The transaction suite through the Windows build's backend; what Wine's HID stack does.
record wine-tests "$bin/kernel_wine_tests" --gtest_output="xml:$out/kernel_wine_tests.xml"
record wine-tests-drivers wine_drivers_lived wine-start

# quarnelctl.exe against quarnel-usb-tracker, and quarnelctl on the same gadget: every
# command and fault, the firmware update's whole image area included.
record wine-program-session wine_session
record wine-program-tests "$bin/kernel_wine_program_tests" \
    --gtest_output="xml:$out/kernel_wine_program_tests.xml"
record wine-program-drivers wine_drivers_lived wine-program-session

# The Windows build's window, offscreen, clicking Get Parameter against the gadget.
record wine-window-session wine_session
record wine-window-tests "$bin/kernel_wine_window_tests" \
    --gtest_output="xml:$out/kernel_wine_window_tests.xml"

# The figures (kernel-test.sh --windows-full): the Windows build under Wine against the
# Linux build, same gadget, same run.
[[ ${QUARNEL_WINE_SET:-cases} != full ]] ||
    record wine-bench "$bin/kernel_wine_bench" --benchmark_out="$out/kernel_wine_bench.json" \
    --benchmark_out_format=json

record wine-window-drivers wine_drivers_lived wine-window-session

# Nothing of Wine is left running once its server is told to end.
wine_ended() {
    "$wineserver" -k
    "$wineserver" -w
    local cmdline line status=0
    for cmdline in /proc/[0-9]*/cmdline; do
        line=$(tr '\0' ' ' 2>/dev/null <"$cmdline")
        if [[ "$line" == *wine* || "$line" == *.exe* ]]; then
            echo "still running: $line"
            status=1
        fi
    done
    return $status
}
record wine-ended wine_ended
