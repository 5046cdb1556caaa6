#!/usr/bin/env bash
# Measures Mirvo next to `chromium --app` and a bare WebKitGTK window in
# several session shapes (tray watcher or none, fresh or warm profile, two
# chat pages) and prints a table per shape (see tools/bench/bench.py, or
# scripts/bench.sh --help). Not part of scripts/test.sh.
#   scripts/bench.sh                        the full run, for the note: about 45 minutes
#   scripts/bench.sh --shapes base,warm     some shapes only
# MIRVO_BENCH_PORT picks the stand-in's loopback port (default 48590).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
port="${MIRVO_BENCH_PORT:-48590}"
build="$root/build/bench"

for argument in "$@"; do
  case "$argument" in
    -h|--help) exec /usr/bin/python3 "$root/tools/bench/bench.py" --help ;;
  esac
done

"$root/scripts/setup.sh"
# Chromium is only the bench's yardstick, so the test set-up does not install it.
if ! command -v chromium >/dev/null; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends chromium
fi

# The program as shipped, but pointed at the stand-in and trusting its certificate.
cmake --preset linux -B "$build" -DMIRVO_E2E_PORT="$port" >/dev/null
cmake --build "$build" --target mirvo-e2e
cc -O2 -o "$build/bare_web_view" "$root/tools/bench/bare_web_view.c" \
  $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)

e2e="$build/tests/linux"
MIRVO_E2E_BINARY="$build/mirvo-e2e" MIRVO_E2E_PORT="$port" \
MIRVO_E2E_CERT="$e2e/standin-cert.pem" MIRVO_E2E_KEY="$e2e/standin-key.pem" \
MIRVO_FAKE_WATCHER="$root/tests/linux/tray/fake_watcher.py" \
  exec /usr/bin/python3 "$root/tools/bench/bench.py" --chromium "$(command -v chromium)" \
    --bare "$build/bare_web_view" "$@"
