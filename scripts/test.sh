#!/usr/bin/env bash
# Builds everything in build/ (Release) and runs every test, decoding with the
# default inflater (ISA-L's where libisal-dev is installed).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTILE_REQUIRE_FIRMWARE_TESTS=ON
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
