#!/usr/bin/env bash
# The settings panel's "Save replay" in the window: a press writes the game played so far into
# the data directory's replays folder and says where; the file is the session's recording up to
# the frame of the press, closed by a quit on the next frame, and it replays headless to the
# state of that frame (the settings panel open, the press heard).
set -euo pipefail
BIN=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

# At 540x960: the cog opens the panel, "Save replay" is pressed (the click is on the lift, at
# frame 31), a second press at 51, and the session goes on to frame 70.
cat > "$tmp/session.txt" <<'S'
10 down 60 892
11 up
30 down 162 572
31 up
50 down 162 572
51 up
S
"$BIN" --frames 70 --input "$tmp/session.txt" --record "$tmp/rec.txt" --data-dir "$tmp/data" \
       >"$tmp/out" 2>"$tmp/err" || fail "window session: $(cat "$tmp/err")"
saved=$(sed -n 's/^buzzcut: replay saved to \(.*\) (play it with --replay .*)$/\1/p' "$tmp/out")
[ "$(echo "$saved" | wc -l)" = 2 ] || fail "two presses should say where two replays went: $(cat "$tmp/out" "$tmp/err")"
for f in $saved; do
  case "$f" in "$tmp/data/replays/buzzcut-"[0-9]*-[0-9]*.rec) ;; *) fail "replay saved outside the replays folder: $f" ;; esac
  [ -s "$f" ] || fail "$f is missing"
done
# The replay of each press quits on the frame after it (two presses within one second share a
# name: the later replaces the earlier).
quitOf() { awk '$2 == "quit" { print $1 }' "$1"; }
first=$(echo "$saved" | head -1)
last=$(echo "$saved" | tail -1)
quit=$(quitOf "$last")
[ "$quit" = 52 ] || fail "the last replay should quit at frame 52, after the press's frame (quit at $quit)"
[ "$first" = "$last" ] || [ "$(quitOf "$first")" = 32 ] || fail "the first replay should quit at frame 32"
# Up to its quit, the saved replay is the session's own recording, line for line.
awk -v q="$quit" '$1 ~ /^[0-9]+$/ && $1 + 0 >= q { exit } { print }' "$tmp/rec.txt" > "$tmp/prefix.txt"
echo "$quit quit" >> "$tmp/prefix.txt"
cmp -s "$tmp/prefix.txt" "$last" || fail "the saved replay is not the session's recording up to frame $quit: $(diff "$tmp/prefix.txt" "$last" | head -5)"
"$BIN" --replay "$last" --dump "$tmp/replay.json" 2>"$tmp/err" || fail "replay: $(cat "$tmp/err")"
python3 - "$tmp/replay.json" "$quit" <<'PY'
import json, sys
d, quit = json.load(open(sys.argv[1])), int(sys.argv[2])
assert d["frame"] == quit - 1, (d["frame"], quit)
assert d["shell"]["settings"] is True, d["shell"]
clicks = [e["frame"] for e in d["events"] if e["name"] == "PlayButtonClick"]
assert clicks, "the presses made no click"
PY
# The recorded files of the session are only the save and preferences: no replay in there.
grep -q '^file replays' "$tmp/rec.txt" && fail "the replays folder went into a recording"
echo "e2e save_replay: ok"
