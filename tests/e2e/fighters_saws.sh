#!/usr/bin/env bash
# End to end through the command line: tap to start, push the stick towards the nearest saw
# pickup, walk over it (it is loaded as the weapon), lift the finger (it is thrown and flies).
set -euo pipefail
BIN=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cat > "$tmp/walk.txt" <<'IN'
# tap the start screen
10 down 540 960
11 up
# thumb down on the play screen, then a push down and to the right, held
20 down 540 700
21 move 600 671
22 move 688 628
# lift: the loaded saw is thrown
70 up
IN
"$BIN" --headless --frames 65 --input "$tmp/walk.txt" --dump "$tmp/holding.json" --data-dir "$tmp/data" 2>"$tmp/err1"
"$BIN" --headless --frames 100 --input "$tmp/walk.txt" --dump "$tmp/thrown.json" --data-dir "$tmp/data" 2>"$tmp/err2"
python3 - "$tmp/holding.json" "$tmp/thrown.json" <<'PY'
import json, math, sys
held = json.load(open(sys.argv[1]))
thrown = json.load(open(sys.argv[2]))

def roles(d):
    # The player's saws only: the bots collect and throw theirs too.
    out = {}
    for s in d["saws"]:
        if s["owner"] == "Player":
            out.setdefault(s["role"], []).append(s)
    return out

# While the thumb is down: running, stick shown and pushed, one saw picked up and loaded.
p = held["player"]
assert p["state"] == "Run", p
assert abs(math.hypot(p["velocity"][0], p["velocity"][2]) - 5) < 1e-3, p
assert p["position"][1] == 0 and p["velocity"][1] == 0, p
assert held["joystick"]["visible"] is True, held["joystick"]
ix, iy = held["joystick"]["input"]
assert ix > 0.5 and iy < 0, held["joystick"]
names = [e["name"] for e in held["events"]]
assert names[:2] == ["LevelSetuped", "LevelStarted"], names
mine = [e for e in held["events"] if e["name"] == "Collected" and e.get("detail") == "Player"]
assert len(mine) == 1, held["events"]  # bots collect saws too; the player took exactly one
assert p["Count"] == 1, p
assert p["SawScale"] > 0.8, p  # carried while running: it has begun to grow
r = roles(held)
assert len(r.get("loaded", [])) == 1 and not r.get("thrown"), {k: len(v) for k, v in r.items()}

# After the lift: stopped, stick hidden, the saw in flight far ahead of the player.
p2 = thrown["player"]
assert p2["state"] == "Idle" and p2["velocity"] == [0.0, 0.0, 0.0], p2
assert p2["Count"] == 0 and p2["SawScale"] == 1.0, p2
assert thrown["joystick"] == {"input": [0.0, 0.0], "visible": False}, thrown["joystick"]
r2 = roles(thrown)
assert len(r2.get("thrown", [])) == 1 and not r2.get("loaded"), {k: len(v) for k, v in r2.items()}
saw = r2["thrown"][0]["position"]
away = math.hypot(saw[0] - p2["position"][0], saw[2] - p2["position"][2])
assert away > 5, (saw, p2["position"])
PY
echo "e2e fighters_saws: ok"
