#!/usr/bin/env bash
# Installs what is needed, builds the Linux program and starts it with the
# default service address. Without a display it runs under Xvfb, saves a
# screenshot of its window to build/linux/mirvo-screenshot.png and stops.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset linux >/dev/null
cmake --build --preset linux --target mirvo -j "$(nproc)"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/linux/mirvo "$@"
fi

shot=build/linux/mirvo-screenshot.png
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

Xvfb :97 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
export DISPLAY=:97
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

dbus-run-session -- build/linux/mirvo "$@" &
for _ in $(seq 100); do xdotool search --onlyvisible --name '^Mirvo$' >/dev/null 2>&1 && break; sleep 0.2; done
# Give the web view a moment to paint the service (or its error page offline).
sleep 4
import -window root "$shot"
echo "Mirvo ran under Xvfb; screenshot saved to $shot"
