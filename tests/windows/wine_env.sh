#!/usr/bin/env bash
# The shared Wine session of the Windows tests: one throw-away WINEPREFIX, one
# Xvfb display and one persistent wineserver, so each `wine x.exe` costs a
# fraction of a second.
#
#   wine_env.sh start DIR   creates DIR/prefix (wineboot -i once), starts Xvfb
#                           and `wineserver -p`, writes DIR/env.sh
#   wine_env.sh stop DIR    stops the wineserver and Xvfb started by `start`
#
# Tests source DIR/env.sh for WINEPREFIX, DISPLAY, WINEDEBUG and
# WINEDLLOVERRIDES. `start` on a DIR whose session still runs does nothing.
set -euo pipefail

action=${1:?usage: wine_env.sh start|stop DIR}
dir=${2:?usage: wine_env.sh start|stop DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

need() {
  command -v "$1" >/dev/null 2>&1 || { echo "wine_env.sh: '$1' is missing (scripts/setup.sh installs it)" >&2; exit 1; }
}

write_env() {
  cat >"$dir/env.sh" <<EOF
export WINEPREFIX='$dir/prefix'
export WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree,mshtml,winemenubuilder.exe='
export WINEARCH=win64
export DISPLAY=':$1'
export MIRVO_WINE_ENV='$dir'
EOF
}

alive() { [ -f "$1" ] && kill -0 "$(cat "$1")" 2>/dev/null; }

start() {
  need wine; need wineserver; need wineboot; need Xvfb
  if alive "$dir/xvfb.pid" && [ -f "$dir/env.sh" ]; then
    # shellcheck disable=SC1091
    . "$dir/env.sh"
    wineserver -p >/dev/null 2>&1 </dev/null || true
    return 0
  fi

  # A display number that no other X server uses.
  local display=91
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
  done
  setsid Xvfb ":$display" -screen 0 1600x1000x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 </dev/null &
  echo $! >"$dir/xvfb.pid"
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.05
  done
  [ -e "/tmp/.X11-unix/X$display" ] || { echo "wine_env.sh: Xvfb did not start (see $dir/xvfb.log)" >&2; exit 1; }

  write_env "$display"
  # shellcheck disable=SC1091
  . "$dir/env.sh"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >"$dir/wineboot.log" 2>&1 </dev/null
  fi
  # A persistent wineserver bound to this display; its output must not hold
  # the caller's pipes open (ctest waits for them).
  setsid wineserver -p >/dev/null 2>&1 </dev/null || true
}

stop() {
  if [ -f "$dir/env.sh" ]; then
    # shellcheck disable=SC1091
    . "$dir/env.sh"
    wineserver -k >/dev/null 2>&1 </dev/null || true
  fi
  if alive "$dir/xvfb.pid"; then
    kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
  fi
  rm -f "$dir/xvfb.pid"
}

case "$action" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: wine_env.sh start|stop DIR" >&2; exit 2 ;;
esac
