#!/usr/bin/env bash
# Installs what is needed, builds Mirvo for Linux and for Windows, and runs
# every test: the unit tests (also under ASan/UBSan, with the GTK backend and one
# end-to-end suite), a short run of every fuzz
# target, the Linux program end to end under Xvfb, and the Windows program
# under Wine. MIRVO_DEBIAN13=1 adds the Debian 13 leg (scripts/test-debian13.sh):
# the Linux build, its unit, end-to-end and package tests in a fresh Debian 13
# system. It stays out of the default run until every suite passes there: its
# last run found CaptureTest's settings check and KeysTest's screen-reader
# test failing on WebKitGTK 2.54.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

jobs=$(nproc)
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"

echo "== unit, GTK backend and one end-to-end suite under AddressSanitizer and UndefinedBehaviorSanitizer"
ctest --preset sanitize
echo "== fuzz targets, a fixed number of inputs each from their corpus"
ctest --preset fuzz
echo "== every test: unit, e2e-linux, wine"
ctest --preset linux

if [ "${MIRVO_DEBIAN13:-}" = 1 ]; then
  echo "== Debian 13: the Linux build and its tests in a fresh Debian 13 system"
  scripts/test-debian13.sh
fi
