#!/usr/bin/env bash
# Builds (Release) and runs every benchmark; installs CGAL for the slicer comparison first.
# Figures are medians of five repetitions; the machine is shared, so compare within one run.
set -euo pipefail
cd "$(dirname "$0")/.."
WITH_CGAL=1 tools/setup-deps.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)"
args=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
for b in bench_core bench_physics bench_slice bench_sounds bench_analytics bench_shop; do
  echo "== $b"
  "$BUILD/$b" "${args[@]}" | grep -E "median|^-|Benchmark"
done
echo "== bench_game (whole game, headless: one frame's simulation)"
"$BUILD/bench_game"
echo "== render (whole process, offscreen)"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy bench/bench_render.sh "$BUILD/buzzcut" 600
echo "== start (whole process: exec to the first frame)"
bench/bench_start.sh 11 "$BUILD/buzzcut"
echo "== kill -9 during saves"
bench/kill_saves.sh 3000
