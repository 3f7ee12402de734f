#!/usr/bin/env bash
# Checks a vantile .deb with Debian's own tools without installing it: lintian (no error,
# and no warning that the package's overrides do not give a reason for), then the desktop
# entry and the AppStream metadata it holds, which must pass with nothing to say.
# With a second argument, the ISA-L release the build was tested with, the package must
# depend on it at least.
#
# usage: lint_package.sh [--only lintian|contents] DEB [ISAL_MIN]
# --only runs lintian alone, or the rest alone (CTest runs the two side by side).
set -euo pipefail
only=
if [ "${1:-}" = --only ]; then
  only=$2
  case $only in lintian | contents) ;; *) echo "lint_package: unknown part $only" >&2; exit 2 ;; esac
  shift 2
fi
deb=$(realpath "$1")
isal_min=${2:-}

if [ "$only" != contents ]; then
  echo "lintian $deb"
  lintian --fail-on error,warning --display-info --info "$deb"
fi
[ "$only" != lintian ] || { echo "clean"; exit 0; }

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"

quiet() {  # runs "$@" and fails on a non-zero status or on any output
  local said
  said=$("$@" 2>&1) || { echo "$said"; return 1; }
  [ -z "$said" ] || { echo "$said"; return 1; }
}
if [ -n "$isal_min" ]; then
  echo "Depends: libisal2 (>= $isal_min)"
  dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//' | grep -qxF "libisal2 (>= $isal_min)" ||
    { echo "Depends lacks libisal2 (>= $isal_min): $(dpkg-deb -f "$deb" Depends)"; exit 1; }
fi
echo "desktop-file-validate"
quiet desktop-file-validate "$unpacked"/usr/share/applications/vantile.desktop
echo "appstreamcli validate --no-net"
for metainfo in "$unpacked"/usr/share/metainfo/*.metainfo.xml; do
  said=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || { echo "$said"; exit 1; }
  if grep -E '^[EWIP]: ' <<<"$said"; then exit 1; fi
done
echo "clean"
