#!/usr/bin/env bash
# The Debian 13 leg of the test command: a fresh Debian 13 minbase system made
# from Debian's archive, the project copied in, and inside it the set-up, the
# Linux build, the unit tests, the Linux end-to-end suites and the package
# tests. The package it builds is left in build/debian13/.
#
# The minbase system is kept as an archive in /var/cache/mirvo-debian13 and
# made again with debootstrap when missing or older than a week; the packages
# that set-up downloads and the compiler cache are kept there too. Each run
# unpacks a new copy.
#
# Needs root (debootstrap, chroot, mounts). Every mount lives in a mount
# namespace of this script's own, so none reaches the host, and the trap
# unmounts them and deletes the system however the run ends. The system
# shares the host's network, /dev and /sys and runs as root: it keeps a test
# run apart from the host's packages, it is no sandbox.
#
# Environment: MIRVO_E2E_PORT moves the end-to-end stand-in off its default
# port; MIRVO_DEBIAN_MIRROR and MIRVO_DEBIAN_SECURITY_MIRROR name other
# copies of Debian's archive.
set -euo pipefail
cd "$(dirname "$0")/.."
project=$PWD

codename=trixie
mirror=${MIRVO_DEBIAN_MIRROR:-http://deb.debian.org/debian}
security_mirror=${MIRVO_DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
cache=/var/cache/mirvo-debian13
archive=$cache/minbase.tar.gz
apt_archives=$cache/apt-archives
compiler_cache=$cache/ccache
output=$project/build/debian13

[ "$(id -u)" -eq 0 ] || {
  echo "test-debian13: needs root (debootstrap, chroot and mounts)" >&2
  exit 1
}
for tool in debootstrap unshare chroot; do
  command -v "$tool" >/dev/null || {
    echo "test-debian13: $tool is missing: run scripts/setup.sh" >&2
    exit 1
  }
done

# Everything below runs in a private mount namespace: a mount made for the
# system never propagates to the host's /dev or /sys, and if this script is
# killed outright the kernel drops the namespace and its mounts with it.
if [ -z "${MIRVO_DEBIAN13_NAMESPACE:-}" ]; then
  MIRVO_DEBIAN13_NAMESPACE=1 exec unshare --mount --propagation private "$0" "$@"
fi

work=""
cleanup() {
  local status=$?
  if [ -n "$work" ]; then
    # A process left inside the system (a test's program, a daemon that a
    # package started) would keep its mounts busy.
    local proc
    for proc in /proc/[0-9]*; do
      [ "$(readlink "$proc/root" 2>/dev/null)" != "$work" ] || kill -KILL "${proc#/proc/}" 2>/dev/null || true
    done
    # Deepest first: /dev/pts and /dev/shm before /dev.
    findmnt -rn -o TARGET | grep -F "$work/" | sort -r | while read -r target; do
      umount "$target" 2>/dev/null || umount -l "$target"
    done
    rm -rf --one-file-system "$work"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fresh_archive() {
  [ -n "$(find "$archive" -maxdepth 0 -mtime -7 2>/dev/null)" ]
}

make_archive() {
  echo "== Debian 13 minbase system: debootstrap from $mirror"
  work=$(mktemp -d /var/tmp/mirvo-debian13-minbase.XXXXXX)
  debootstrap --variant=minbase "$codename" "$work" "$mirror"
  # Packages installed inside start no services: there is no init system.
  printf '#!/bin/sh\nexit 101\n' >"$work/usr/sbin/policy-rc.d"
  chmod 755 "$work/usr/sbin/policy-rc.d"
  rm -f "$work/var/cache/apt/archives/"*.deb
  tar -C "$work" --numeric-owner -czf "$archive.new" .
  mv "$archive.new" "$archive"
  rm -rf --one-file-system "$work"
  work=""
}

mkdir -p "$cache" "$apt_archives/partial" "$compiler_cache"
# One maker of the archive at a time; a second run waits and then uses it.
exec 9>"$cache/lock"
flock 9
fresh_archive || make_archive
flock -u 9

echo "== Debian 13: a fresh system from $archive"
work=$(mktemp -d /var/tmp/mirvo-debian13.XXXXXX)
tar -C "$work" --numeric-owner -xzf "$archive"
rm -f "$work/etc/apt/sources.list"
cat >"$work/etc/apt/sources.list.d/debian.sources" <<EOF
Types: deb
URIs: $mirror
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: $security_mirror
Suites: $codename-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
cp /etc/resolv.conf "$work/etc/resolv.conf"

mkdir -p "$work/mirvo"
tar -C "$project" --exclude=./build --exclude=./.git -cf - . | tar -C "$work/mirvo" -xf -

mount -t proc proc "$work/proc"
mount -t sysfs sysfs "$work/sys"
mount --bind /dev "$work/dev"
mount --bind /dev/pts "$work/dev/pts"
mount -t tmpfs -o mode=1777 shm "$work/dev/shm"
mount -t tmpfs -o mode=1777 tmp "$work/tmp"
mount --bind "$apt_archives" "$work/var/cache/apt/archives"
mkdir -p "$work/var/cache/ccache"
mount --bind "$compiler_cache" "$work/var/cache/ccache"

port_option=""
[ -z "${MIRVO_E2E_PORT:-}" ] || port_option="-DMIRVO_E2E_PORT=$MIRVO_E2E_PORT"

# Low priority and two jobs: the machine's other work goes first.
nice -n 15 chroot "$work" /usr/bin/env -i \
  HOME=/root LANG=C.UTF-8 TERM=dumb PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin \
  CCACHE_DIR=/var/cache/ccache CCACHE_MAXSIZE=2G PORT_OPTION="$port_option" \
  bash -euo pipefail -c '
    cd /mirvo
    # apt downloads as its own user into the kept package folder.
    chown _apt /var/cache/apt/archives/partial
    echo "== Debian 13: set-up"
    scripts/setup.sh linux
    # The compiler cache makes a second run on this machine quicker; it is no
    # part of the set-up being tested.
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends ccache >/dev/null
    # Keep the downloaded packages of this release only.
    apt-get autoclean -qq
    echo "== Debian 13: build"
    cmake --preset linux $PORT_OPTION -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
    cmake --build --preset linux -j 2
    echo "== Debian 13: unit tests"
    ctest --preset linux -L "^unit$"
    echo "== Debian 13: the Linux program end to end"
    ctest --preset linux -L "^e2e-linux$"
    echo "== Debian 13: the package"
    ctest --preset linux -L "^package$"
  '

mkdir -p "$output"
rm -f "$output"/*.deb
cp "$work"/mirvo/build/linux/*.deb "$output/"
echo "== Debian 13 leg passed; its package: $(ls "$output"/*.deb)"
