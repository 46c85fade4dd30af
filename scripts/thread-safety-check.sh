#!/usr/bin/env bash
# Compiles the host with clang and its thread-safety analysis (in build-thread-safety/): every
# member a lock guards must be touched with that lock held. Fails on any such warning. Needs
# the interface built first (ui/dist), which the program embeds.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-thread-safety -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-Wthread-safety -Werror=thread-safety" >/dev/null
cmake --build build-thread-safety --target ombravel --parallel 4
