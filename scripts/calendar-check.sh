#!/usr/bin/env bash
# Runs the unit tests of the interface and of the host (when built) with the computer's clock set to the dates given (times in
# Berlin, "YYYY-MM-DD HH:MM:SS"), the clock moving on from there: the tests must pass on
# any day and at any time. Without dates it tries the days that break date arithmetic.
set -euo pipefail
cd "$(dirname "$0")/.."

dates=("$@")
if ((${#dates[@]} == 0)); then
  dates=(
    '2027-01-04 08:00:00' # a Monday morning
    '2027-01-09 11:00:00' # a Saturday
    '2027-01-03 23:55:00' # the last minutes of a week
    '2026-12-31 23:50:00' # New Year's Eve
    '2027-01-01 00:20:00' # New Year's Day
    '2027-03-28 01:59:00' # the night the clocks go forward
    '2027-10-31 02:30:00' # the hour that happens twice
    '2028-02-29 12:00:00' # a leap day
    '2028-12-31 23:50:00' # a Sunday that ends a leap year
  )
fi

# File times stay real, and so does the steady clock: the host's tests compare the file times
# they set and wait on the steady clock, which the kernel's own waits follow.
export NO_FAKE_STAT=1 FAKETIME_DONT_FAKE_MONOTONIC=1

log=$(mktemp)
trap 'rm -f "$log"' EXIT
at() {
  local date=$1
  shift
  if ! (TZ=Europe/Berlin faketime "$date" "$@") >"$log" 2>&1; then
    tail -60 "$log"
    echo "The unit tests fail when the clock says $date." >&2
    exit 1
  fi
}
for date in "${dates[@]}"; do
  echo "== unit tests at $date"
  (cd ui && at "$date" npm test)
  if [[ -d build ]]; then (cd build && at "$date" ctest --timeout 120 -j "$(nproc)"); fi
done
