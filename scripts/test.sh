#!/usr/bin/env bash
# Installs what is needed, builds Mirvo for Linux and for Windows, and runs
# every test: the unit tests (also under ASan/UBSan, with the GTK backend and one
# end-to-end suite), a short run of every fuzz
# target, the Linux program end to end under Xvfb, and the Windows program
# under Wine.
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
