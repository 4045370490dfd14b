#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, where they are missing.
# When another package installation holds apt's lock, it waits for it (up to ten minutes).
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-mixer-dev
  libcairo2-dev libpango1.0-dev librsvg2-dev fontconfig fonts-wqy-microhei
  fonts-open-sans python3-fonttools
  libcurl4-openssl-dev libpugixml-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev python3
  xvfb
  clang libclang-rt-14-dev
)
lock_wait=600  # seconds
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# apt-get itself waits for the dpkg lock; the lock of the package lists is waited for here, by
# trying again while apt says that the lock is held.
apt_get() {
  local waited=0 err
  err=$(mktemp)
  while :; do
    if $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=$lock_wait "$@" 2>"$err"; then
      rm -f "$err"
      return 0
    fi
    if grep -qiE "could not get lock|unable to acquire|unable to lock" "$err" && [ $waited -lt $lock_wait ]; then
      [ $waited -gt 0 ] || echo "setup: another package installation holds apt's lock; waiting for it (up to $((lock_wait / 60)) minutes)"
      sleep 5
      waited=$((waited + 5))
      continue
    fi
    cat "$err" >&2
    rm -f "$err"
    [ $waited -lt $lock_wait ] || echo "setup: apt's lock was still held after $((lock_wait / 60)) minutes" >&2
    return 1
  done
}
echo "setup: installing ${missing[*]}"
apt_get update -q
apt_get install -y -q --no-install-recommends "${missing[@]}"
