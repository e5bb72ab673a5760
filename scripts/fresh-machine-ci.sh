#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs CI as a new machine would: in a minimal Debian 12 root (debootstrap's minbase
# variant plus git and ca-certificates), as root, from a clean clone of the committed
# main branch, with empty caches. This is how we learn what a fresh machine lacks and how
# long a cold run takes; it is not part of .ci/run (it is a whole CI run itself).
#
#   scripts/fresh-machine-ci.sh [--warm] [ROOT_DIR] [-- command inside the clone]
#
# ROOT_DIR defaults to /var/tmp/quarnel-fresh-root; it is made anew on every run. With
# --warm the root of the run before is kept, with the packages it installed and its caches
# (~/.cache: ccache, Qt for Windows, the kernel, ...), and only the clone is made anew: the
# second run of a CI machine. The command defaults to "bash .ci/run". Needs root,
# debootstrap and the network.
set -euo pipefail
cd "$(dirname "$0")/.."

root=/var/tmp/quarnel-fresh-root
warm=0
if [[ ${1:-} == --warm ]]; then
    warm=1
    shift
fi
if (($# > 0)) && [[ $1 != -- ]]; then
    root=$1
    shift
fi
[[ ${1:-} == -- ]] && shift
command=("$@")
((${#command[@]} > 0)) || command=(bash .ci/run)

if [[ $(id -u) -ne 0 ]]; then
    echo "run this as root: it builds and enters a chroot" >&2
    exit 2
fi
scripts/install-deps.sh vm

mounted=()
unmount_all() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -l "${mounted[i]}" 2>/dev/null || true
    done
}
trap unmount_all EXIT

bind() {
    mkdir -p "$root$2"
    mount "${@:3}" "$1" "$root$2"
    mounted+=("$root$2")
}

# A run that was killed may have left its mounts: never delete through them (/dev!).
still_mounted() { awk -v r="$root" 'index($2, r) == 1 { print $2 }' /proc/mounts; }
while read -r point; do
    umount -l "$point" 2>/dev/null || true
done < <(still_mounted | sort -r)
if [[ -n "$(still_mounted)" ]]; then
    echo "still mounted under $root, not deleting it:" >&2
    still_mounted >&2
    exit 1
fi

start=$SECONDS
if ((warm)); then
    if [[ ! -x $root/usr/bin/git ]]; then
        echo "--warm: no root of an earlier run in $root" >&2
        exit 2
    fi
    echo "=== keeping the root of the run before in $root, with its packages and caches"
    rm -rf --one-file-system "$root/root/quarnel"
else
    rm -rf --one-file-system "$root"
    echo "=== making a minimal Debian 12 root in $root"
    debootstrap --variant=minbase --include=git,ca-certificates bookworm "$root" \
        http://deb.debian.org/debian >/dev/null
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    cat >"$root/etc/apt/sources.list" <<'SOURCES'
deb http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
SOURCES
    echo "=== root ready after $((SECONDS - start)) s"
fi

# The machine's own trust and way out: where the network inspects TLS, its machines carry
# its certificate authority (and npm and Node.js are pointed at the system's bundle), and a
# new machine of the same network carries them too; without them every https fetch (npm's
# registry) fails on a certificate the root does not know.
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
    mkdir -p "$root/usr/local/share/ca-certificates"
    cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
    chroot "$root" update-ca-certificates >/dev/null
fi
[[ ! -f /etc/npmrc ]] || cp /etc/npmrc "$root/etc/npmrc"
machine_env=()
while IFS='=' read -r name _; do
    case $name in
        *_proxy | *_PROXY | NODE_EXTRA_CA_CERTS | SSL_CERT_FILE | SSL_CERT_DIR | CURL_CA_BUNDLE | GIT_SSL_CAINFO)
            machine_env+=("$name=${!name}")
            ;;
    esac
done < <(env)

# The root is a mount point of its own, as a machine's / is: a program that makes a private
# mount namespace (the screen-reader test, with unshare) must be able to change the
# propagation of /, which a plain chroot directory refuses.
mount --bind "$root" "$root"
mounted+=("$root")
bind proc /proc -t proc
bind sysfs /sys -t sysfs
bind /dev /dev --rbind
bind tmpfs /tmp -t tmpfs

git clone -q --no-local "$PWD" "$root/root/quarnel"
git -C "$root/root/quarnel" checkout -q "$(git rev-parse HEAD)"
echo "=== running ${command[*]} in a clean clone of $(git rev-parse --short HEAD)"
status=0
chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 "${machine_env[@]}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c 'cd /root/quarnel && "$@"' bash "${command[@]}" || status=$?
echo "=== fresh-machine run ended with status $status after $((SECONDS - start)) s"
exit "$status"
