#!/usr/bin/env bash
# Soak: 1,000 levels in one process with the autoplay, sampled at the start of every level
# (resident memory, live scene objects, pool sizes, frame cost); exits non-zero when one grows.
#   bench/soak.sh [levels] [seed] [skill]
# The samples go to soak.csv (override with SOAK_CSV); the verdict and the figures at levels 10,
# 100 and the last are printed, then the process's peak memory from /usr/bin/time -v.
set -euo pipefail
cd "$(dirname "$0")/.."
LEVELS=${1:-1000}
SEED=${2:-1}
SKILL=${3:-0.9}
BUILD=${BUILD_DIR:-build}
tools/setup-deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" --target bench_soak >/dev/null
TIME=()
[ -x /usr/bin/time ] && TIME=(/usr/bin/time -v)  # the peak memory, where the time tool is installed
set +e
"${TIME[@]}" "$BUILD/bench_soak" --levels "$LEVELS" --seed "$SEED" --skill "$SKILL" --csv "${SOAK_CSV:-soak.csv}" 2>"${TMPDIR:-/tmp}/soak-time.$$"
code=$?
set -e
grep -E "Maximum resident|Elapsed" "${TMPDIR:-/tmp}/soak-time.$$" || cat "${TMPDIR:-/tmp}/soak-time.$$"
rm -f "${TMPDIR:-/tmp}/soak-time.$$"
exit $code
