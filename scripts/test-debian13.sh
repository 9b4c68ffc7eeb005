#!/usr/bin/env bash
# The README's set-up on a fresh Debian 13 (trixie), as a newcomer follows it: a
# root made by debootstrap from the Debian archive, this repository cloned into it
# (what is committed, as a fresh clone has it), then
#   - as a new user with sudo: make demo, then make test (the packages come in
#     through sudo);
#   - as root, in a clone of its own: make demo;
#   - with CORVANE_INSTALL_DEPS=no and a package missing: one line naming it.
# Each step's time is printed. Needs root on the machine that runs it; takes about
# an hour on two cores.
#   scripts/test-debian13.sh [DIR]      (default build-debian13; made afresh)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mkdir -p "${1:-$repo/build-debian13}" && cd "${1:-$repo/build-debian13}" && pwd)
suite=${DEBIAN13_SUITE:-trixie}
target=$dir/root
[ "$(id -u)" -eq 0 ] || { echo "test-debian13: needs root (debootstrap, chroot)" >&2; exit 1; }

# The machine's own Debian mirrors when it names them, the archive's otherwise.
mirror=$(awk '/^URIs:.*\/debian$/ { print $2; exit }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
security=$(awk '/^URIs:.*\/debian-security$/ { print $2; exit }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
mirror=${mirror:-http://deb.debian.org/debian}
security=${security:-http://deb.debian.org/debian-security}

"$repo/scripts/install-deps.sh" debootstrap

mounts=(proc sys dev dev/pts dev/shm)
# Every layer, innermost first: removing the root must never reach through a mount.
unmount() {
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    while mountpoint -q "$target/${mounts[i]}"; do umount -l "$target/${mounts[i]}"; done
  done
  return 0
}
trap unmount EXIT
unmount
rm -rf --one-file-system "$target"

step() { # name command...
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  "$@"
  echo "== $name: $((SECONDS - start)) s"
}

quietly() { "$@" >"$dir/debootstrap.log"; }
step "debootstrap $suite" quietly debootstrap --variant=minbase --include=ca-certificates,git,make,sudo \
  "$suite" "$target" "$mirror"
cat >"$target/etc/apt/sources.list" <<SOURCES
deb $mirror $suite main
deb $mirror $suite-updates main
deb $security $suite-security main
SOURCES
cp /etc/resolv.conf "$target/etc/resolv.conf"
# sudo looks the machine's own name up.
echo "127.0.1.1 $(hostname)" >>"$target/etc/hosts"
mount -t proc proc "$target/proc"
mount -t sysfs sys "$target/sys"
mount --bind /dev "$target/dev"
mount --bind /dev/pts "$target/dev/pts"
mount -t tmpfs shm "$target/dev/shm"

in_root() { chroot "$target" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }
in_root useradd --create-home --shell /bin/bash newcomer
echo 'newcomer ALL=(ALL) NOPASSWD: ALL' >"$target/etc/sudoers.d/newcomer"
git clone --quiet "$repo" "$target/home/newcomer/corvane"
in_root chown -R newcomer: /home/newcomer/corvane
git clone --quiet "$repo" "$target/root/corvane"
as_newcomer() { in_root su --login newcomer --command "cd corvane && $*"; }

echo "Debian $(cat "$target/etc/debian_version"), commit $(git -C "$repo" rev-parse --short HEAD)"
step "newcomer with sudo: make demo" as_newcomer make demo
step "newcomer with sudo: make test" as_newcomer make test
step "root: make demo" in_root bash -c 'cd /root/corvane && make demo'

echo "== a package missing, with CORVANE_INSTALL_DEPS=no"
message=$(in_root bash -c 'CORVANE_INSTALL_DEPS=no /root/corvane/scripts/install-deps.sh hello 2>&1' || true)
echo "$message"
[ "$(echo "$message" | wc -l)" -eq 1 ] && [[ $message == *"sudo apt-get install hello"* ]] ||
  { echo "test-debian13: expected one line naming the missing package" >&2; exit 1; }
echo "test-debian13: PASS"
