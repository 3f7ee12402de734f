#!/usr/bin/env bash
# Line and branch coverage of the decoder by the fuzz corpus (build-fuzz/corpus),
# from clang's source-based coverage; builds in build-cov/.
# Usage: fuzz/coverage.sh [CORPUS_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
corpus=${1:-build-fuzz/corpus}
flags="-fprofile-instr-generate -fcoverage-mapping"

CC=clang CXX=clang++ cmake -S . -B build-cov -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTILE_FUZZ=ON -DVANTILE_BUILD_APP=OFF -DVANTILE_BUILD_TESTS=OFF -DVANTILE_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build build-cov --target fuzz_load
rm -f build-cov/*.profraw
# -runs=0: each corpus file is run once, nothing is mutated.
LLVM_PROFILE_FILE=build-cov/corpus.profraw build-cov/fuzz/fuzz_load -runs=0 "$corpus" 2>/dev/null
llvm-profdata-14 merge -sparse build-cov/corpus.profraw -o build-cov/corpus.profdata
llvm-cov-14 report build-cov/fuzz/fuzz_load -instr-profile=build-cov/corpus.profdata \
  pipeline/png_*.cpp pipeline/load_picture.cpp
