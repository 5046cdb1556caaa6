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

# A persistent wineserver for this prefix; its output must not hold the
# caller's pipes open (ctest waits for them). Status 2 means one runs already.
start_wineserver() {
  local status=0
  setsid wineserver -p >/dev/null 2>&1 </dev/null || status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne "${1:-0}" ]; then
    echo "wine_env.sh: 'wineserver -p' failed with status $status" >&2
    exit 1
  fi
}

start() {
  need wine; need wineserver; need wineboot; need Xvfb
  if alive "$dir/xvfb.pid" && [ -f "$dir/env.sh" ]; then
    # shellcheck disable=SC1091
    . "$dir/env.sh"
    start_wineserver 2
    return 0
  fi
  if [ -f "$dir/env.sh" ]; then
    # Xvfb has gone: a wineserver left from that session stays bound to the
    # dead display, so it goes too.
    # shellcheck disable=SC1091
    . "$dir/env.sh"
    wineserver -k >/dev/null 2>&1 </dev/null || true
    wineserver -w >/dev/null 2>&1 </dev/null || true
  fi

  # Xvfb picks a free display itself and writes its number once it accepts
  # connections.
  rm -f "$dir/display"
  setsid Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 </dev/null &
  echo $! >"$dir/xvfb.pid"
  local display=""
  for _ in $(seq 200); do
    display=$(head -n 1 "$dir/display" 2>/dev/null || true)
    [ -n "$display" ] && break
    alive "$dir/xvfb.pid" || break
    sleep 0.05
  done
  [ -n "$display" ] || { echo "wine_env.sh: Xvfb did not start (see $dir/xvfb.log)" >&2; exit 1; }

  write_env "$display"
  # shellcheck disable=SC1091
  . "$dir/env.sh"
  mkdir -p "$WINEPREFIX"
  # The server first, so that wineboot and every later program share it.
  start_wineserver
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >"$dir/wineboot.log" 2>&1 </dev/null
  fi
  # No window manager runs on Xvfb. Wine then waits two seconds for every
  # managed window it hides (its wait for the withdrawn state), which makes
  # close-to-tray and exit slow; mirvo.exe's windows are left unmanaged, so
  # they hide at once. Only mirvo.exe's: Wine's own notification area stops
  # taking real clicks when it is unmanaged.
  wine reg add 'HKCU\Software\Wine\AppDefaults\mirvo.exe\X11 Driver' /v Managed /t REG_SZ /d N /f \
    >/dev/null 2>&1 </dev/null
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
