#!/usr/bin/env bash
# Builds the fuzz target with clang, ASan and UBSan, and fuzzes the load for SECONDS.
# Usage: fuzz/run.sh SECONDS [extra libFuzzer flags...]
# Everything it writes (corpus, findings, -jobs logs) stays in $FUZZ_DIR (build-fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/run.sh SECONDS}
shift
dir=${FUZZ_DIR:-build-fuzz}

missing=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=(); [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
bash scripts/deps.sh

CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTILE_FUZZ=ON -DVANTILE_SANITIZE=ON \
  -DVANTILE_BUILD_APP=OFF -DVANTILE_BUILD_TESTS=OFF -DVANTILE_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" --target fuzz_load

root=$PWD
mkdir -p "$dir/corpus" "$dir/findings"
cp -n tests/data/pngsuite/*.png "$dir/corpus"/ 2>/dev/null || true
# Larger pictures of many small deflate blocks: ISA-L's inflater leaves the first 32 KiB
# of output to zlib, and PngSuite's pictures are smaller than that.
cp -n fuzz/seeds/*.png "$dir/corpus"/ 2>/dev/null || true
# libFuzzer writes fuzz-N.log into the working directory under -jobs.
cd "$dir"
exec ./fuzz/fuzz_load corpus \
  -dict="$root/fuzz/png.dict" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 -max_len=65536 \
  -artifact_prefix=findings/ -print_final_stats=1 "$@"
