#!/usr/bin/env bash
# Builds and checks the Debian package (scripts/package.sh), unpacks it with dpkg -x and
# runs the unpacked program under Xvfb: it shows its window and quits cleanly on SIGTERM.
set -euo pipefail
cd "$(dirname "$0")/.."
# Appending, so that a log file standard error goes to is not truncated.
deb=$(scripts/package.sh | tee -a /dev/stderr | tail -1)
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg -x "$deb" "$unpacked"
OMBRAVEL_BINARY=$unpacked/usr/bin/ombravel scripts/with-display.sh \
  /usr/bin/python3 -m unittest discover -s host/tests/package -p 'test_*.py' -v
