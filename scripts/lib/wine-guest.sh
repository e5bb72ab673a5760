# SPDX-FileCopyrightText: 2026 The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# What the test machine of scripts/kernel-test.sh needs to run the Windows programs under
# Wine (scripts/lib/guest/wine-checks.sh), made on this machine and shared with the machine
# read-only:
#   - the Windows programs, in build/windows;
#   - a Wine prefix, made once per Wine version (wineboot takes a while and the prefix is
#     large); the machine makes a writable tree of links to it. The machine runs this
#     machine's Wine (it shares /usr), so the prefix fits it;
#   - udev's daemon, from Debian's udev package unpacked (not installed) into the cache:
#     Wine's HID driver learns of a tracker plugged in after it started, and of one
#     unplugged, from udev's events. (Its other way, DisableUdevd = 1, watches /dev with
#     inotify; Wine 8.0 then drops every hot-plugged node again, since devtmpfs sets the
#     node's mode just after making it and Wine takes that change for an unplug and a
#     plug, and refuses the plug while the unplug is still queued.)
# Source this file after scripts/lib/cache.sh, from the repository root; then
#   wine_guest_prepare   builds the Windows programs the machine runs (in build/windows,
#                        which the CI stage "windows" has built already: then nothing is
#                        built again) and sets wine_guest_prefix_dir and wine_guest_udev_dir
#   wine_guest_prefix    prints the prefix's folder, making it first when needed
#   wine_guest_udev      prints the folder with udev's daemon (bin/udevadm), fetching it
#                        first when needed
#
# Settings beyond scripts/lib/wine.sh's, under the HID bus driver's service key:
#   "Enable SDL" = 0   the driver tries SDL's bus first; without SDL's library (the test
#                      machine has none) that bus fails and the hidraw bus never starts
#   DisableInput = 1   only hidraw nodes; the machine has no input devices to offer

source scripts/lib/wine.sh
source scripts/lib/windows-build.sh
source scripts/lib/windows-deploy.sh

wine_guest_prepare() {
    windows_environment >&2 || return 1
    [[ -f build/windows/build.ninja ]] || windows_configure || return 1
    nice -n 5 cmake --build --preset windows --target quarnelctl wine_hid_agent \
        wine_window_probe >&2 || return 1
    windows_deploy "$QUARNEL_WINDOWS_QT" build/windows/bin platforms/qoffscreen.dll || return 1
    wine_guest_prefix_dir=$(wine_guest_prefix) || return 1
    wine_guest_udev_dir=$(wine_guest_udev) || return 1
}

wine_guest_prefix() {
    local version key dir
    version=$(dpkg-query -W -f='${Version}' wine64)
    key=$({
        echo "$version"
        cat scripts/lib/wine.sh scripts/lib/wine-guest.sh
    } | sha256sum | cut -c1-10)
    dir="$QUARNEL_CACHE/wine-guest-prefix-$key"
    (
        # Two runs at once make it once.
        exec 8>"$dir.lock"
        flock 8
        [[ -f "$dir/.quarnel-guest-ready" ]] && exit 0
        echo "kernel-test: making the Wine prefix for the test machine (once)" >&2
        wine_init "$dir" || exit 1
        # A setting that did not take would leave the HID driver without its hidraw bus
        # in every run with this prefix: each is read back, and the prefix is kept only
        # when both hold.
        local service='HKLM\System\CurrentControlSet\Services\winebus'
        wine_server_hold || exit 1
        if ! wine_setting "$service" "Enable SDL" 0 || ! wine_setting "$service" DisableInput 1; then
            wine_server_release
            exit 1
        fi
        wine_server_release
        touch "$dir/.quarnel-guest-ready"
    ) || return 1
    echo "$dir"
}

wine_guest_udev() {
    local version dir fetch
    version=$(apt-cache policy udev | sed -n 's/^ *Candidate: //p')
    if [[ -z "$version" || "$version" == "(none)" ]]; then
        echo "kernel-test: apt knows no udev package (run apt-get update)" >&2
        return 1
    fi
    dir="$QUARNEL_CACHE/udev/udev_$version"
    if [[ ! -e "$dir/.ready" ]]; then
        mkdir -p "$QUARNEL_CACHE/udev"
        fetch=$(mktemp -d "$QUARNEL_CACHE/udev/fetch.XXXXXX")
        echo "kernel-test: fetching udev $version" >&2
        (cd "$fetch" && apt-get download "udev=$version" >&2) || return 1
        dpkg-deb -x "$fetch"/*.deb "$fetch/tree"
        # The daemon is udevadm under another name; nothing else is needed.
        mkdir -p "$fetch/bin"
        mv "$fetch/tree/bin/udevadm" "$fetch/bin/"
        rm -rf "$fetch"/*.deb "$fetch/tree"
        rm -rf "$dir"
        mv "$fetch" "$dir"
        touch "$dir/.ready"
    fi
    echo "$dir"
}
