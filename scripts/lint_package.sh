#!/usr/bin/env bash
# Checks a vantile .deb with Debian's own tools without installing it: lintian (no error,
# and no warning that the package's overrides do not give a reason for), then the desktop
# entry and the AppStream metadata it holds, which must pass with nothing to say.
# With a second argument, the ISA-L release the build was tested with, the package must
# depend on it at least.
set -euo pipefail
deb=$(realpath "$1")
isal_min=${2:-}

echo "lintian $deb"
lintian --fail-on error,warning --display-info --info "$deb"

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
