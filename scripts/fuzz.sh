#!/usr/bin/env bash
# Fuzzes the host's readers of outside bytes with libFuzzer (clang, with address and
# undefined-behaviour checks), each target for the given number of seconds (default 20),
# starting from its seed corpus in host/fuzz/corpus/<target>. Findings land in build-fuzz/.
#   scripts/fuzz.sh [seconds] [target ...]     targets: request_reader json_check command activity_day socket_table sealed_file
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(request_reader json_check command activity_day socket_table sealed_file)
out=build-fuzz

declare -A sources=(
  [request_reader]="host/api/http_request.cpp"
  [json_check]="host/store/json_check.cpp"
  [command]="host/bridge/commands.cpp host/base/base64.cpp host/base/json.cpp"
  [activity_day]="host/activity/activity_log.cpp host/platform/posix/files.cpp host/platform/linux/random.cpp"
  [socket_table]="host/api/socket_table.cpp"
  [sealed_file]="host/sync/sealed_file.cpp host/base/base64.cpp"
)

for target in "${targets[@]}"; do
  mkdir -p "$out/corpus/$target"
  # shellcheck disable=SC2086  # the source list is split on purpose
  clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -Ihost "host/fuzz/${target}_fuzz.cpp" ${sources[$target]} -lsimdjson -lsodium -o "$out/${target}_fuzz"
  # The working corpus starts from the seeds; what it learns stays in build-fuzz/.
  "$out/${target}_fuzz" -max_total_time="$seconds" -max_len=90000 -timeout=2 -rss_limit_mb=2048 \
    -artifact_prefix="$out/${target}-" -print_final_stats=1 "$out/corpus/$target" "host/fuzz/corpus/$target"
done
