#!/usr/bin/env bash
# Builds the interface bundle, then the host binary that embeds it.
set -euo pipefail
cd "$(dirname "$0")/.."
(cd ui && npm run --silent build)
cmake -S . -B build -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build build --parallel "$(nproc)"
