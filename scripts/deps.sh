#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need and that are missing.
# Uses sudo only when not run as root.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  zlib1g-dev libisal-dev
  qt6-base-dev libgl-dev libxcb1-dev fonts-dejavu-core xvfb
  openbox xfwm4 icewm dbus-daemon xdotool x11-utils wmctrl imagemagick
  qt6-base-private-dev  # window tests hand drags to the window as the platform does
  googletest libgtest-dev libgmock-dev
  libbenchmark-dev
  libpng-dev libspng-dev
  scdoc dpkg-dev lintian desktop-file-utils appstream man-db
  python3
  gcc-avr avr-libc arduino-builder arduino-core-avr arduino-ctags  # the Arduino library built for boards
  simavr libsimavr-dev  # and run on simulated ones
  strace  # the tests of what --output syncs
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -o DPkg::Lock::Timeout=300 -y -qq --no-install-recommends "${missing[@]}"
