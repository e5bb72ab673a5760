#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# The programs on a real Linux USB stack, without hardware: boots Debian's stock kernel in
# a QEMU machine (software emulation), where quarnel-usb-tracker plays the tracker as a
# USB gadget on dummy_hcd's controllers and the kernel's usbhid and hidraw drivers present
# it to the unmodified programs. Builds what the machine runs, runs every check in
# scripts/lib/guest/checks.sh there, and prints their outcomes.
# The Windows programs run there too, under Wine, whose HID driver reads the same hidraw
# nodes (scripts/lib/guest/wine-checks.sh): their build (build/windows, with Qt for
# Windows from the cache or built once) and a Wine prefix made here
# (scripts/lib/wine-guest.sh).
# Usage: scripts/kernel-test.sh [--controllers N] [--filter GTEST_FILTER [--repeat R]]
#                              [--windows-full | --no-windows]
#        scripts/kernel-test.sh --campaign N [--seed S] [--from K] [--repeat R]
# --filter runs only the test cases that match (while working on them), R times each with
# --repeat R (a case that failed once in many runs). The Windows programs run every case
# by default (CI's); --windows-full adds the Windows figures (the Windows build against
# the Linux build, timed), --no-windows runs none.
# Every run but one with --filter ends with a short random fault campaign
# (tests/kernel/campaign_main.cpp); --campaign runs N trials of it alone (without the
# Windows programs), from the seed S (a new one when none is given, printed), starting at
# trial K: a failed trial is replayed with --campaign 1 --seed S --from K (with --repeat R,
# R times: a failure that hung on a race may need several runs to show again).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

controllers=4
filter=
# About two minutes of trials on a two-core machine.
campaign=16
campaign_only=0
seed=$(od -An -N6 -tu8 /dev/urandom | tr -d ' ')
from=1
repeat=1
usage="usage: $0 [--controllers N] [--filter GTEST_FILTER [--repeat R]] [--windows-full | --no-windows] | --campaign N [--seed S] [--from K] [--repeat R]"
windows=cases
while (($#)); do
    case $1 in
    --controllers)
        controllers=$2
        shift 2
        ;;
    --filter)
        filter=$2
        shift 2
        ;;
    --campaign)
        campaign=$2
        campaign_only=1
        shift 2
        ;;
    --seed)
        seed=$2
        shift 2
        ;;
    --from)
        from=$2
        shift 2
        ;;
    --repeat)
        repeat=$2
        shift 2
        ;;
    --no-windows)
        windows=none
        shift
        ;;
    --windows-full)
        windows=full
        shift
        ;;
    *)
        echo "$usage" >&2
        exit 2
        ;;
    esac
done
if ! [[ $campaign =~ ^[0-9]+$ && $seed =~ ^[0-9]+$ && $from =~ ^[1-9][0-9]*$ &&
    $repeat =~ ^[1-9][0-9]*$ ]]; then
    echo "$usage" >&2
    exit 2
fi
# A campaign alone is the Linux programs' only; a run of chosen cases has none.
if ((campaign_only)); then
    windows=none
elif [[ -n $filter ]]; then
    campaign=0
fi

scripts/install-deps.sh window tests vm windows
source scripts/lib/cache.sh
source scripts/lib/test-kernel.sh

build=build/default
[[ -f $build/build.ninja ]] || cmake --preset default
nice -n 5 cmake --build "$build" --target quarnelctl quarnel-usb-tracker kernel_tests kernel_program_tests \
    kernel_window_tests kernel_bench kernel_campaign kernel_wine_tests kernel_wine_program_tests \
    kernel_wine_window_tests kernel_wine_bench

kernel=$(test_kernel_fetch)
release=$(cat "$kernel/release")
work=$root/$build/kernel-test
rm -rf "$work"
mkdir -p "$work/initramfs/modules" "$work/out"

# The initramfs: busybox, the init and the modules that reach the shared folders.
cp /bin/busybox "$work/initramfs/busybox"
cp scripts/lib/guest/init "$work/initramfs/init"
for module in virtio_ring virtio virtio_pci_modern_dev virtio_pci_legacy_dev virtio_pci \
    netfs fscache 9pnet 9pnet_virtio 9p; do
    find "$kernel/tree/lib/modules/$release/kernel" -name "$module.ko" \
        -exec cp {} "$work/initramfs/modules/" \;
done
(cd "$work/initramfs" && find . | busybox cpio -o -H newc -R 0:0 2>/dev/null) >"$work/initrd.cpio"

share() {
    echo "-virtfs local,path=$1,mount_tag=$2,security_model=none,multidevs=remap${3:+,$3}"
}
windows_shares=
if [[ $windows != none ]]; then
    source scripts/lib/wine-guest.sh
    wine_guest_prepare
    windows_shares="$(share "$wine_guest_prefix_dir" wineprefix readonly=on)"
    windows_shares+=" $(share "$wine_guest_udev_dir" udev readonly=on)"
fi
# A paravirtual /dev/kvm here cannot run this kernel; software emulation boots it in
# seconds. With SMAP emulated, every Wine process oopses this kernel (at an iretq of Wine's
# return from a system call); the Linux checks do not care. The time limit only stops a
# machine that hangs: emulation on a loaded host may take three times as long as on a
# quiet one, and that must not fail the run.
echo "kernel-test: booting $release with $controllers USB device controllers"
echo "kernel-test: fault campaign of $campaign trials from trial $from, seed $seed"
# The checks take some four minutes on a loaded host; a trial at most two (an erase that
# waits out its time-outs), most of them seconds.
limit=$((campaign_only ? 300 : 900))
limit=$((limit + campaign * repeat * 150))
# Chosen cases run again and again get the checks' bound each time.
[[ -n $filter ]] && limit=$((limit * repeat))
status=0
declare -A windows_time_limit=([none]=0 [cases]=3000 [full]=7200)
windows_limit=${windows_time_limit[$windows]}
[[ -n $filter ]] && windows_limit=$((windows_limit * repeat))
# shellcheck disable=SC2046
timeout $((limit + windows_limit)) qemu-system-x86_64 -accel tcg -cpu max,smap=off -m 1024 -smp 2 \
    -nographic -no-reboot \
    -nic none -kernel "$kernel/vmlinuz" -initrd "$work/initrd.cpio" \
    -append "console=ttyS0 panic=-1 quiet quarnel.src=$root quarnel.out=$work/out quarnel.udcs=$controllers quarnel.wine=$windows${filter:+ quarnel.filter=$filter} quarnel.campaign=$campaign quarnel.seed=$seed quarnel.from=$from quarnel.repeat=$repeat quarnel.campaign_only=$campaign_only" \
    $(share /usr usr readonly=on) $(share /etc etc readonly=on) \
    $(share "$kernel/tree" kmods readonly=on) $(share "$root" src readonly=on) \
    $(share "$work/out" out) $windows_shares >"$work/console.log" 2>&1 || status=$?
if ((status != 0)); then
    echo "kernel-test: the machine did not power off by itself (status $status)" >&2
    tail -n 40 "$work/console.log" >&2
    exit 1
fi
cat "$work/out/results.txt"
if [[ -s $work/out/logs/campaign.log ]]; then
    # The campaign's table, its failures and how to replay them; every trial is in the log.
    sed -n '/^command /,$p' "$work/out/logs/campaign.log"
    grep -A 12 ': FAIL$' "$work/out/logs/campaign.log" | head -n 200 || true
fi
if [[ ! -s $work/out/results.txt ]] || grep -q '^FAIL' "$work/out/results.txt"; then
    for log in $(awk '$1 == "FAIL" {print $2}' "$work/out/results.txt"); do
        echo "=== $log" >&2
        tail -n 60 "$work/out/logs/$log.log" >&2
    done
    [[ -s $work/out/results.txt ]] || tail -n 40 "$work/out/checks.log" "$work/console.log" >&2
    exit 1
fi
echo "kernel-test: every check passed"
if [[ -s $work/out/kernel_bench.json ]]; then
    echo "kernel-test: the real USB stack against the in-process tracker"
    scripts/lib/kernel-bench-summary.py "$work/out/kernel_bench.json"
fi
if [[ -s $work/out/kernel_wine_bench.json ]]; then
    echo "kernel-test: the Windows build under Wine against the Linux build, same gadget"
    scripts/lib/kernel-bench-summary.py "$work/out/kernel_wine_bench.json"
fi
