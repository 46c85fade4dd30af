#!/usr/bin/env bash
# Runs a command on a private X server with a window manager and a private session bus,
# then ends them. Usage: with-display.sh command [args...]
set -euo pipefail

display=""
for candidate in $(seq 90 140); do
  if [[ ! -e /tmp/.X11-unix/X$candidate && ! -e /tmp/.X$candidate-lock ]]; then display=:$candidate; break; fi
done
[[ -n $display ]] || { echo "no free X display number" >&2; exit 1; }

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
openbox_pid=""
cleanup() {
  [[ -n $openbox_pid ]] && kill "$openbox_pid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT

export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xset s off -dpms 2>/dev/null || true
openbox >/dev/null 2>&1 &
openbox_pid=$!

dbus-run-session -- "$@"
