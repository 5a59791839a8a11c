#!/usr/bin/env bash
# The long kill -9 run: thousands of kills at random moments during saves (the test suite runs
# 300). Every file afterwards must load as the old or the new state; the line printed at the end
# counts kills, confirmed saves, kills that fell inside a write (a temporary file was left) and
# kills between the rename and the child's confirmation.
#   bench/kill_saves.sh [KILLS]   (default 3000)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build}
cmake --build "$BUILD" --target test_game >/dev/null
BUZZCUT_KILL_ROUNDS=${1:-3000} "$BUILD/test_game" --gtest_filter='SaveKill.*' --gtest_brief=1 2>&1 | grep -v '^[WE]: '
