#!/usr/bin/env bash
# Builds Vantile in build-package/ (Release, with the flags Debian builds its own packages
# with) and makes the Debian package build-package/vantile_<version>_amd64.deb.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
# CMake reads no CPPFLAGS, and _FORTIFY_SOURCE is in them.
export CFLAGS="$CPPFLAGS $CFLAGS" CXXFLAGS="$CPPFLAGS $CXXFLAGS"
# The manual pages carry a date: the last commit's, so that a rebuild gives the same package.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && git rev-parse --git-dir >/dev/null 2>&1; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
  export SOURCE_DATE_EPOCH
fi
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVANTILE_BUILD_TESTS=OFF -DVANTILE_BUILD_BENCH=OFF
cmake --build build-package
rm -f build-package/vantile_*.deb
(cd build-package && cpack -G DEB)
ls build-package/vantile_*.deb
