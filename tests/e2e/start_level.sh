#!/usr/bin/env bash
# End to end through the command line: a tap on the start screen starts the level on the
# following frame, and bad calls fail before any frame runs.
set -euo pipefail
BIN=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

printf '# tap the middle of the screen\n10 down 540 960\n11 up\n' > "$tmp/tap.txt"
"$BIN" --headless --frames 30 --input "$tmp/tap.txt" --dump "$tmp/state.json" --data-dir "$tmp/data" 2>"$tmp/err"
python3 - "$tmp/state.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
assert d["frame"] == 29, d["frame"]
assert d["controller"] == {"CanPlayBots": True, "CanPlayPlayer": True}, d["controller"]
assert d["levels"]["LevelCount"] == 1 and d["levels"]["CurrentLevelIndex"] == 0, d["levels"]
flow = {"LevelSetuped", "LevelStarted", "LevelPassed", "LevelFailed"}
names = [(e["frame"], e["name"]) for e in d["events"] if e["name"] in flow]
# Released at frame 11 (the click), seen by the level loop on frame 12.
assert names == [(-1, "LevelSetuped"), (12, "LevelStarted")], names
start = [o for o in d["objects"] if o["path"].endswith("StartScreen")]
assert start and not start[0]["active"], start
roots = [o for o in d["objects"] if o["path"].startswith("LevelRoot")]
assert any(o["path"] == "LevelRoot/Player" for o in roots), roots
PY

# Without a tap nothing starts; the same seed and input give the same dump.
"$BIN" --headless --frames 20 --dump "$tmp/a.json" --data-dir "$tmp/data" --seed 5 2>/dev/null
"$BIN" --headless --frames 20 --dump "$tmp/b.json" --data-dir "$tmp/data" --seed 5 2>/dev/null
cmp -s "$tmp/a.json" "$tmp/b.json" || fail "same seed gave different runs"
grep -q '"CanPlayPlayer": false' "$tmp/a.json" || fail "level started without a tap"

# Bad calls: a message, a non-zero exit, and no dump left behind.
expect_error() {
  local what=$1; shift
  rm -f "$tmp/bad.json"
  if "$BIN" "$@" 2>"$tmp/err"; then fail "$what: exit 0"; fi
  grep -q . "$tmp/err" || fail "$what: no message"
  [ ! -e "$tmp/bad.json" ] || fail "$what: dump written"
}
printf '0 down 1 2\n1 wiggle\n' > "$tmp/badinput.txt"
expect_error "malformed input" --headless --frames 5 --input "$tmp/badinput.txt" --dump "$tmp/bad.json" --data-dir "$tmp/data"
grep -q "line 2" "$tmp/err" || fail "malformed input: line number not named: $(cat "$tmp/err")"
expect_error "unwritable dump" --headless --frames 5 --dump /proc/nope/state.json --data-dir "$tmp/data"
expect_error "bad data dir" --headless --frames 5 --data-dir /proc/nope --dump "$tmp/bad.json"
expect_error "bad screen" --headless --frames 5 --screen 10by20 --dump "$tmp/bad.json" --data-dir "$tmp/data"
expect_error "bad frames" --headless --frames -3 --dump "$tmp/bad.json" --data-dir "$tmp/data"
expect_error "missing input file" --headless --input "$tmp/none.txt" --dump "$tmp/bad.json" --data-dir "$tmp/data"
echo "e2e start_level: ok"
