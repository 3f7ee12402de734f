#!/usr/bin/env bash
# Builds the fuzz target with clang, ASan and UBSan, and fuzzes the load for SECONDS.
# Usage: fuzz/run.sh SECONDS [extra libFuzzer flags...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/run.sh SECONDS}
shift

for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' && continue
  sudo_cmd=(); [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -qq "$p"
done
bash scripts/deps.sh

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTILE_FUZZ=ON -DVANTILE_SANITIZE=ON \
  -DVANTILE_BUILD_APP=OFF -DVANTILE_BUILD_TESTS=OFF -DVANTILE_BUILD_BENCH=OFF
cmake --build build-fuzz --target fuzz_load

corpus=build-fuzz/corpus
mkdir -p "$corpus" build-fuzz/findings
cp -n tests/data/pngsuite/*.png "$corpus"/ 2>/dev/null || true
exec build-fuzz/fuzz/fuzz_load "$corpus" \
  -dict=fuzz/png.dict -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 -max_len=65536 \
  -artifact_prefix=build-fuzz/findings/ -print_final_stats=1 "$@"
