#!/usr/bin/env bash
# Installs what the browser build and its tests need, where it is missing: Debian's Emscripten,
# Chromium with its driver, Selenium, Pillow and NumPy (the tests' picture comparison), fontTools
# (the loader's piece of the Chinese font); and
# unpacks pugixml's source (from Debian's source package, with a deb-src entry added for it)
# into the web build folder given (default build-web).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-web}
bash scripts/setup.sh
packages=(emscripten chromium chromium-driver python3-selenium python3-pil python3-numpy python3-fonttools)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup-web: installing ${missing[*]}"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
fi
src="$dir/pugixml-src"
if [ ! -f "$src/src/pugixml.cpp" ]; then
  if ! grep -rqs "^Types:.*deb-src" /etc/apt/sources.list.d/ && ! grep -qs "^deb-src" /etc/apt/sources.list; then
    echo "setup-web: adding Debian's source packages to apt's sources"
    $sudo tee /etc/apt/sources.list.d/debian-src.sources >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -q
  fi
  tmp=$(mktemp -d)
  (cd "$tmp" && apt-get source -q --download-only pugixml >/dev/null 2>&1)
  orig=$(ls "$tmp"/pugixml_*.orig.tar.* 2>/dev/null | head -n 1)
  if [ -z "$orig" ]; then
    echo "setup-web: pugixml's source package could not be fetched" >&2
    rm -rf "$tmp"
    exit 1
  fi
  mkdir -p "$src"
  tar -xf "$orig" -C "$src" --strip-components=1
  rm -rf "$tmp"
fi
