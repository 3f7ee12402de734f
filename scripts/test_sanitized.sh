#!/usr/bin/env bash
# Builds everything but the benchmarks in build-asan/ with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test there; any report fails the run.
# This build decodes with zlib's inflater (scripts/test.sh with ISA-L's), so that CI
# runs the whole suite on both.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
# Set before the build too: test discovery runs the test programs.
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTILE_SANITIZE=ON -DVANTILE_REQUIRE_FIRMWARE_TESTS=ON -DVANTILE_BUILD_BENCH=OFF \
  -DVANTILE_INFLATE=zlib
cmake --build build-asan
ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
