#!/usr/bin/env bash
# Screenshots of every view of the built program with the sample library, light and dark, at
# 1080×720 and at the 900×600 minimum, on a private X server. Usage: screenshots.sh FOLDER
set -euo pipefail
cd "$(dirname "$0")/.."
[[ $# -eq 1 ]] || { echo "usage: scripts/screenshots.sh FOLDER" >&2; exit 2; }
export OMBRAVEL_BINARY="${OMBRAVEL_BINARY:-$PWD/build/host/ombravel}"
exec scripts/with-display.sh /usr/bin/python3 scripts/screenshots.py "$1"
