#!/usr/bin/env bash
# Whole-process render benchmark: plays a scripted level (tap to start, then the player runs
# circles over the arena collecting saws and throws on each lift) through the offscreen video
# driver at 540x960 and prints the median and 99th-percentile frame time and the draw calls per
# frame. A frame's time is the scene's whole frame (game code, physics, UI, rendering) up to
# glFinish, so it is what the rasteriser really costs.
#   bench/bench_render.sh [path-to-buzzcut] [frames]
# It also writes the last frame to bench_render.png, the scene the figures are for.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${1:-build/buzzcut}
FRAMES=${2:-600}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
{
  echo "# start the level, then steer in circles; lift every 150 frames to throw"
  echo "5 down 270 480"
  echo "6 up"
  python3 - "$FRAMES" <<'PY'
import math, sys
frames = int(sys.argv[1])
f = 20
while f < frames - 5:
    print(f"{f} down 270 300")
    end = min(f + 140, frames - 5)
    for g in range(f + 1, end):
        a = (g - f) * 0.06
        print(f"{g} move {270 + 120 * math.sin(a):.0f} {300 + 120 * math.cos(a):.0f}")
    print(f"{end} up")
    f = end + 10
PY
} > "$tmp/level.txt"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$BIN" --frames "$FRAMES" --screen 540x960 --input "$tmp/level.txt" \
  --data-dir "$tmp/data" --screenshot "${SHOT:-bench_render.png}" --dump "$tmp/state.json" --stats
python3 -c "import json,sys; d=json.load(open(sys.argv[1])); print(\"events:\", [(e[\"frame\"], e[\"name\"]) for e in d[\"events\"]])" "$tmp/state.json"
