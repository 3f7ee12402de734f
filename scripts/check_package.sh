#!/usr/bin/env bash
# CI, after the tests: makes the package and lints it, then installs it on this machine with
# apt-get, runs what it installed and purges it, checking that none of its files is left.
# It changes the system, so CTest does not run it.
set -euo pipefail
cd "$(dirname "$0")/.."

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
apt_get() { DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=300 -y -qq "$@"; }
installed() { dpkg-query -W -f='${Status}' vantile 2>/dev/null | grep -q 'install ok installed'; }
fail() { echo "check_package: $*" >&2; exit 1; }

bash scripts/package.sh
deb=$(ls build-package/vantile_*_amd64.deb)
bash scripts/lint_package.sh "$deb"

installed && fail "a vantile package is installed already; remove it first"
version=$(dpkg-deb -f "$deb" Version)
# The files the package holds (not its folders), as absolute paths.
mapfile -t files < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }')
[ ${#files[@]} -gt 0 ] || fail "no files in $deb"
# Its folders that are not there yet: the purge must take them away again.
mapfile -t new_folders < <(dpkg-deb -c "$deb" | awk '$1 ~ /^d/ { sub(/^\./, "", $6); print $6 }' |
                           while read -r d; do [ -e "$d" ] || echo "$d"; done)

apt_get install "./$deb"
trap 'installed && apt_get purge vantile' EXIT
installed || fail "not installed"
dpkg -L vantile > build-package/installed-files.txt
for f in "${files[@]}"; do
  grep -qx "$f" build-package/installed-files.txt || fail "dpkg -L lacks $f"
  [ -f "$f" ] || fail "$f is missing"
done

echo "Running the installed programs"
[ "$(command -v vantile-lines)" = /usr/bin/vantile-lines ] || fail "vantile-lines is not /usr/bin/vantile-lines"
[ "$(vantile-lines --version)" = "vantile-lines $version" ] || fail "vantile-lines --version"
picture=tests/data/pngsuite/basn2c08.png
/usr/bin/vantile-lines "$picture" > build-package/installed-lines.txt
build-package/cli/vantile-lines "$picture" | cmp - build-package/installed-lines.txt || fail "codes differ"
[ "$(wc -l < build-package/installed-lines.txt)" -eq 32 ] || fail "not one code per row of $picture"
[ "$(man -w vantile-lines)" = /usr/share/man/man1/vantile-lines.1.gz ] || fail "man -w vantile-lines"
[ "$(man -w vantile)" = /usr/share/man/man1/vantile.1.gz ] || fail "man -w vantile"
[ "$(QT_QPA_PLATFORM=offscreen vantile --version)" = "vantile $version" ] || fail "vantile --version"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY vantile --version)" = "vantile $version" ] ||
  fail "vantile --version without a display"
grep -qx "version=$version" /usr/share/vantile/arduino/Vantile/library.properties ||
  fail "the Arduino library is not version $version"
[ -s /usr/share/vantile/arduino/Vantile.zip ] || fail "no zip of the Arduino library"
bash -c 'source /usr/share/bash-completion/completions/vantile-lines && complete -p vantile-lines' ||
  fail "no completion for vantile-lines"

apt_get purge vantile
trap - EXIT
installed && fail "still installed after the purge"
dpkg -L vantile >/dev/null 2>&1 && fail "dpkg -L still lists vantile"
for f in "${files[@]}"; do
  [ ! -e "$f" ] || fail "$f is left after the purge"
done
for d in "${new_folders[@]}"; do
  [ ! -e "$d" ] || fail "folder $d is left after the purge"
done
echo "check_package: installed, ran and purged $deb (${#files[@]} files, ${#new_folders[@]} new folders), nothing left"
