#!/usr/bin/env bash
# Fuzzes the local API's request reader with libFuzzer (clang, with address and undefined-
# behaviour checks) for the given number of seconds (default 20), starting from the seed
# corpus in host/fuzz/corpus. New findings are written to build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
out=build-fuzz
mkdir -p "$out/corpus"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -Ihost host/fuzz/request_reader_fuzz.cpp host/api/http_request.cpp -o "$out/request_reader_fuzz"
# The working corpus starts from the seeds each time; what it learns stays in build-fuzz/.
"$out/request_reader_fuzz" -max_total_time="$seconds" -max_len=90000 -timeout=2 -rss_limit_mb=2048 \
  -artifact_prefix="$out/" -print_final_stats=1 "$out/corpus" host/fuzz/corpus/request_reader
