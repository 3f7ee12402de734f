#!/usr/bin/env bash
# Builds Vantile in build/ (Release) and starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
exec build/app/vantile
