#!/usr/bin/env bash
# Builds the fuzz targets and runs each for SECONDS (default 60), one after the
# other on one core. The corpus each run grows is kept in build/fuzz/corpus/,
# so later runs start where earlier ones stopped; inputs that break a target
# land in build/fuzz/crashes/<target>/. Exits non-zero when any target failed.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

build=build/fuzz
if (($#)); then targets=("$@"); else mapfile -t targets <"$build/fuzz_targets.txt"; fi

failed=()
for target in "${targets[@]}"; do
  [ -n "$target" ] || continue
  corpus=$build/corpus/$target
  crashes=$build/crashes/$target
  mkdir -p "$corpus" "$crashes"
  options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$crashes/")
  [ -f "tests/fuzz/$target.dict" ] && options+=(-dict="tests/fuzz/$target.dict")
  echo "== $target for ${seconds}s"
  if ! "$build/tests/fuzz/${target}_fuzz" "${options[@]}" "$corpus" "tests/fuzz/corpus/$target" \
       >"$build/$target.log" 2>&1; then
    failed+=("$target")
  fi
  grep -E '^stat::number_of_executed_units|^Done|ERROR|property broken' "$build/$target.log" || true
done

if ((${#failed[@]})); then
  echo "failed: ${failed[*]} (inputs in $build/crashes/, logs in $build/<target>.log)"
  exit 1
fi
echo "every fuzz target ran ${seconds}s without a failure"
