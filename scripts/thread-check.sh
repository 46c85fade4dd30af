#!/usr/bin/env bash
# Builds the host's unit tests with ThreadSanitizer in build-tsan/ and runs them; any data
# race or lock-order report fails the run. The interface bundle must be built already.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-fsanitize=thread" >/dev/null
cmake --build build-tsan --parallel "$(nproc)" --target host_tests
TSAN_OPTIONS="halt_on_error=1 exitcode=66" build-tsan/host/tests/host_tests --gtest_brief=1
