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
mirvo=""
stop() {
  # Mirvo first, so that it saves its settings while its home still exists;
  # then the display and the bus.
  if [ -n "$mirvo" ]; then
    pkill -TERM -P "$mirvo" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$mirvo" 2>/dev/null || break; sleep 0.1; done
  fi
  kill $(jobs -p) 2>/dev/null || true
  rm -rf "$work"
}
trap stop EXIT
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# Xvfb picks a free display number itself and writes it once it is ready.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"

dbus-run-session -- build/linux/mirvo "$@" &
mirvo=$!
shown=""
for _ in $(seq 100); do
  xdotool search --onlyvisible --name '^Mirvo$' >/dev/null 2>&1 && { shown=1; break; }
  kill -0 "$mirvo" 2>/dev/null || break
  sleep 0.2
done
[ -n "$shown" ] || { echo "Mirvo did not show its window" >&2; exit 1; }
# Give the web view a moment to paint the service (or its error page offline).
sleep 4
import -window root "$shot"
echo "Mirvo ran under Xvfb; screenshot saved to $shot"
