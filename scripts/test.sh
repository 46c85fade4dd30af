#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
BUILD_TYPE=Debug scripts/build.sh

echo "== host unit tests"
(cd build && ctest --output-on-failure --timeout 120)

echo "== host unit tests under ThreadSanitizer"
scripts/thread-check.sh

echo "== the host compiled by clang with its thread-safety analysis"
scripts/thread-safety-check.sh

echo "== host unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/address-check.sh

echo "== the store file under sudden death: 200 kills and 60 power cuts"
/usr/bin/python3 host/tests/crash/store_crash.py --driver build/host/tests/crash/store_crash_driver \
  --kills 200 --power-cuts 60

echo "== the host's readers of outside bytes under a fuzzer (20 s each)"
scripts/fuzz.sh 20 > build/fuzz.log 2>&1 || { tail -40 build/fuzz.log; exit 1; }

echo "== interface type check and unit tests"
(cd ui && npm run check && npm test)

echo "== the unit tests with the clock at the end of a week, a month and a leap year"
scripts/calendar-check.sh '2028-12-31 23:50:00'

echo "== the interface in Chromium"
(cd ui && npm run e2e)

echo "== the real program under Xvfb"
OMBRAVEL_BINARY=$PWD/build/host/ombravel scripts/with-display.sh \
  /usr/bin/python3 -m unittest discover -s host/tests/e2e -p 'test_*.py' -v

echo "== the Debian package: Release build, lintian, validators, the unpacked program under Xvfb"
scripts/package-check.sh
