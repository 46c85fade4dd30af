#!/usr/bin/env bash
# Installs what is missing, builds everything and starts Ombravel.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec build/host/ombravel "$@"
