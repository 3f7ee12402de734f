#!/usr/bin/env bash
# Builds Vantile in build/ (Release) and starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
if [ -x build/app/vantile ]; then
  exec build/app/vantile
fi
echo "Built. The window program is not part of this build yet."
