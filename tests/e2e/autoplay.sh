#!/usr/bin/env bash
# End to end through the command line: the built-in player wins two levels from a fresh save and
# the run stops there; a screenshot run plays it too; a skill outside 0..1 is refused before any
# frame runs.
set -euo pipefail
BIN=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$BIN" --headless --autoplay --autoplay-skill 1 --seed 2 --until-wins 2 --frames 36000 \
  --data-dir "$tmp/data" --dump "$tmp/run.json" 2>"$tmp/err"
python3 - "$tmp/run.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
assert d["levels"]["CurrentLevelIndex"] == 2, d["levels"]
assert d["frame"] < 36000, d["frame"]  # stopped by the wins, not by the frame limit
names = [e["name"] for e in d["events"]]
assert names.count("LevelPassed") == 2, names
assert [e["detail"] for e in d["events"] if e["name"] == "Coins"] == ["50", "100"], d["events"]
assert d["economy"]["Coins"] == 100, d["economy"]
kills = [e for e in d["events"] if e["name"] == "Kill" and e["detail"].startswith("Player > ")]
assert kills, "the player cut bots with its own saws"
PY

# A screenshot plays what a headless run plays, the built-in player included: by frame 120 it has
# started the level, as the headless run of the same seed did.
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$BIN" --headless --autoplay --seed 7 --frames 120 \
  --data-dir "$tmp/shot-data" --dump "$tmp/shot.json" --screenshot "$tmp/shot.png" 2>"$tmp/err3"
"$BIN" --headless --autoplay --seed 7 --frames 120 --data-dir "$tmp/head-data" --dump "$tmp/head.json" 2>>"$tmp/err3"
python3 - "$tmp/shot.json" "$tmp/head.json" <<'PY'
import json, sys
shot, head = (json.load(open(f)) for f in sys.argv[1:])
assert "LevelStarted" in [e["name"] for e in shot["events"]], shot["events"]
assert shot["events"] == head["events"], (shot["events"], head["events"])
PY

if "$BIN" --headless --autoplay --autoplay-skill 2 --frames 1 --data-dir "$tmp/data" 2>"$tmp/err2"; then
  echo "a skill of 2 was accepted" >&2
  exit 1
fi
grep -q "autoplay-skill" "$tmp/err2"
echo "e2e autoplay: ok"
