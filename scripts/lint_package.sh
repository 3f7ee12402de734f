#!/usr/bin/env bash
# Checks a vantile .deb with Debian's own tools without installing it: lintian (no error,
# and no warning that the package's overrides do not give a reason for), then the desktop
# entry and the AppStream metadata it holds, which must pass with nothing to say.
set -euo pipefail
deb=$(realpath "$1")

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
echo "desktop-file-validate"
quiet desktop-file-validate "$unpacked"/usr/share/applications/vantile.desktop
echo "appstreamcli validate --no-net"
for metainfo in "$unpacked"/usr/share/metainfo/*.metainfo.xml; do
  said=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || { echo "$said"; exit 1; }
  if grep -E '^[EWIP]: ' <<<"$said"; then exit 1; fi
done
echo "clean"
