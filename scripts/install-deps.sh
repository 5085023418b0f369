#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the benchmarks
# need, when any is missing. Non-interactive; needs root (as on CI) only when
# something has to be installed.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-dev
  libmimalloc-dev
  bc
  # the display back end, and the display tests under Xvfb
  pkg-config libsdl2-dev libsdl2-ttf-dev libx11-dev fonts-dejavu-core fontconfig
  xvfb xdotool openbox x11-utils imagemagick
  # xwd: screenshots of windows in the display tests; setxkbmap: a layout
  # with letters such as "ñ" while a display test types them
  x11-apps x11-xkb-utils
)
if [ "${1:-}" = "--bench" ]; then
  packages+=(imagemagick pngquant netpbm)
fi

# One query for all of them (each query reads the whole package database).
installed=$'\n'$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)$'\n'
missing=()
for p in "${packages[@]}"; do
  [[ $installed == *$'\n'"$p install ok installed"$'\n'* ]] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages and not root: install ${missing[*]} with apt-get" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
