#!/usr/bin/env bash
# Record and replay end to end: a scripted window session (offscreen driver, real frame times)
# recorded with --record, replayed headless with --replay, reaches the same state: the window's
# dump and the replay's are equal. The session starts from an existing save, which the recording
# carries, so the replay needs no data directory of the player's. Bad recordings fail up front.
set -euo pipefail
BIN=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

# A save to start from: a level started and the game quit (the save is written at quit).
printf '10 down 540 960\n11 up\n' > "$tmp/tap.txt"
"$BIN" --headless --frames 40 --input "$tmp/tap.txt" --data-dir "$tmp/data" 2>/dev/null
ls "$tmp/data" | grep -q . || fail "no save to start from"
cp -r "$tmp/data" "$tmp/data-before"

# Keys, a mouse drag and the back key twice (exit dialog open and shut), in the window.
cat > "$tmp/session.txt" <<'S'
5 key space down
6 key space up
20 key d down
30 key w down
55 key w up
70 key d up
80 down 200 300
84 move 260 420
100 up
110 key escape down
111 key escape up
120 key escape down
121 key escape up
130 key left down
150 key left up
S
"$BIN" --frames 170 --input "$tmp/session.txt" --record "$tmp/rec.txt" --dump "$tmp/window.json" \
       --data-dir "$tmp/data" 2>"$tmp/err" || fail "window session: $(cat "$tmp/err")"
grep -q '^seed [0-9]' "$tmp/rec.txt" || fail "no seed recorded"
grep -q '^screen 540x960$' "$tmp/rec.txt" || fail "no screen recorded"
grep -q '^file ' "$tmp/rec.txt" || fail "the starting save is not in the recording"
# The outbox is in the data directory too, but nothing reads it back: it stays out.
[ -s "$tmp/data/analytics.jsonl" ] || fail "the session left no outbox to leave out"
if grep -q '^file analytics' "$tmp/rec.txt"; then fail "the analytics outbox was recorded"; fi
grep -q '^169 dt ' "$tmp/rec.txt" || fail "frame steps not recorded"
grep -q '^170 quit$' "$tmp/rec.txt" || fail "the end is not recorded"
grep -q '^20 key d down$' "$tmp/rec.txt" || fail "key events not recorded"

"$BIN" --replay "$tmp/rec.txt" --dump "$tmp/replay.json" 2>"$tmp/err" || fail "replay: $(cat "$tmp/err")"
python3 - "$tmp/window.json" "$tmp/replay.json" <<'PY'
import json, sys
w, r = (json.load(open(p)) for p in sys.argv[1:])
assert w["frame"] == 169, w["frame"]
names = [e["name"] for e in w["events"]]
assert "LevelStarted" in names, names
assert w["levels"]["LevelCount"] == 2, w["levels"]  # the save's level count went on
if w != r:
    diff = [k for k in w if w.get(k) != r.get(k)]
    sys.exit(f"replay differs in {diff}")
PY
cmp -s "$tmp/window.json" "$tmp/replay.json" || fail "dumps differ byte for byte"

# The replay's own data directory is thrown away; one given must not lose a file to it.
if "$BIN" --replay "$tmp/rec.txt" --data-dir "$tmp/data" --dump "$tmp/x.json" 2>"$tmp/err"; then
  fail "replay over an existing save: exit 0"
fi
grep -q "overwrite" "$tmp/err" || fail "no reason given: $(cat "$tmp/err")"
[ ! -e "$tmp/x.json" ] || fail "dump written after refusing"
"$BIN" --replay "$tmp/rec.txt" --data-dir "$tmp/fresh" --dump "$tmp/y.json" 2>/dev/null || fail "replay into an empty dir"
cmp -s "$tmp/window.json" "$tmp/y.json" || fail "replay into an empty dir differs"

# A recording naming a path is refused, and nothing is written outside.
printf 'seed 1\nfile ../escape.txt aGk=\n0 quit\n' > "$tmp/evil.txt"
if "$BIN" --replay "$tmp/evil.txt" --data-dir "$tmp/evil" 2>"$tmp/err"; then fail "path in a recording: exit 0"; fi
grep -q "line 2" "$tmp/err" || fail "bad line not named: $(cat "$tmp/err")"
[ ! -e "$tmp/escape.txt" ] || fail "a file was written outside the data directory"
if "$BIN" --replay "$tmp/rec.txt" --input "$tmp/session.txt" 2>/dev/null; then fail "--replay with --input: exit 0"; fi
if "$BIN" --headless --frames 5 --record "$tmp/r2.txt" --data-dir "$tmp/d2" 2>/dev/null; then fail "--record headless: exit 0"; fi
[ ! -e "$tmp/r2.txt" ] || fail "a headless run wrote a recording"
if "$BIN" --frames 5 --record /proc/nope/rec.txt --data-dir "$tmp/d2" 2>/dev/null; then fail "unwritable recording: exit 0"; fi
echo "e2e record_replay: ok"
