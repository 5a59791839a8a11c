#!/usr/bin/env bash
# Whole-process start-up benchmark: time from exec to the end of the first frame, for the window
# path (offscreen video driver at 540x960: GL context, renderer, font, scene, the first frame drawn
# and finished) and for a headless run. The game reports when its first frame was done on the
# monotonic clock (--stats); this script takes the time just before exec on the same clock.
# The first run of each kind uses an empty data directory (nothing cached yet: "cold"); the
# median is over the runs after it ("warm"). Several binaries (a before and an after) are run
# in turn, run by run, so that a busy machine weighs on all of them alike.
#   bench/bench_start.sh [runs] [path-to-buzzcut...]
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-11}
shift || true
BINS=("$@")
[ ${#BINS[@]} -gt 0 ] || BINS=(build/buzzcut)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy python3 - "$RUNS" "$tmp" "${BINS[@]}" <<'PY'
import re, statistics, subprocess, sys, time
runs, tmp, binaries = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
kinds = {
    "window": ["--headless", "--frames", "1", "--screen", "540x960", "--screenshot", f"{tmp}/shot.png"],
    "headless": ["--headless", "--frames", "1"],
}
def first_frame_ms(binary, args, data):
    t0 = time.monotonic_ns()
    out = subprocess.run([binary, *args, "--data-dir", data, "--stats"], capture_output=True, text=True, check=True).stdout
    m = re.search(r"first_frame_monotonic_ns=(\d+)", out)
    if not m:
        sys.exit(f"{binary}: no first-frame line in the output")
    return (int(m.group(1)) - t0) / 1e6

for name, args in kinds.items():
    ms = {b: [] for b in binaries}
    for i in range(runs + 1):
        for k, b in enumerate(binaries):
            ms[b].append(first_frame_ms(b, args, f"{tmp}/data-{name}-{k}"))
    for b in binaries:
        warm = ms[b][1:]
        print(f"start {name} {b}: cold_ms={ms[b][0]:.1f} warm_median_ms={statistics.median(warm):.1f} "
              f"warm_min_ms={min(warm):.1f} warm_max_ms={max(warm):.1f} runs={len(warm)}")
PY
