#!/usr/bin/env bash
# Builds the host's unit tests with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ and runs them; any report (a memory error, a leak, undefined behaviour) fails
# the run. The interface bundle must be built already.
set -euo pipefail
cd "$(dirname "$0")/.."
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build build-asan --parallel "$(nproc)" --target host_tests
# Full stacks for every allocation, so that a leak inside a library is matched by the
# suppression that names it and nothing else is hidden.
ASAN_OPTIONS="detect_leaks=1 fast_unwind_on_malloc=0 detect_stack_use_after_return=1 check_initialization_order=1 strict_string_checks=1" \
LSAN_OPTIONS="suppressions=$PWD/host/tests/lsan-suppressions.txt" \
UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1" \
  build-asan/host/tests/host_tests --gtest_brief=1
