#!/usr/bin/env bash
# A recording's safe-area lines reach the game in a headless run: the insets are the line's and
# the corner controls move inside them, from the line's frame on; a damaged line is refused
# before any frame runs.
set -euo pipefail
BIN=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

printf '5 safe-area 60 68 48 96\n' > "$tmp/insets.txt"
"$BIN" --headless --frames 10 --input "$tmp/insets.txt" --dump "$tmp/with.json" --data-dir "$tmp/a" 2>"$tmp/err" ||
  fail "a safe-area line: $(cat "$tmp/err")"
"$BIN" --headless --frames 10 --dump "$tmp/without.json" --data-dir "$tmp/b" 2>/dev/null
python3 - "$tmp/with.json" "$tmp/without.json" <<'PY'
import json, sys
w, n = (json.load(open(p))["safeArea"] for p in sys.argv[1:])
assert w["insets"] == [60, 68, 48, 96], w["insets"]
assert n["insets"] == [0, 0, 0, 0], n["insets"]
x, y, _, _ = w["settingsButton"]
assert x >= 60 and w["settingsButton"] != n["settingsButton"], (w["settingsButton"], n["settingsButton"])
PY
printf '5 safe-area 60 68 48\n' > "$tmp/bad.txt"
if "$BIN" --headless --frames 10 --input "$tmp/bad.txt" --data-dir "$tmp/c" 2>"$tmp/err"; then fail "a damaged safe-area line was taken"; fi
grep -q 'line 1: expected the left, bottom, right and top insets' "$tmp/err" || fail "no reason given: $(cat "$tmp/err")"
echo "e2e safe_area_lines: ok"
