#!/usr/bin/env bash
# End to end through the command line: a drag to a huge coordinate leaves the player where a
# finite number can say (or the script is refused before any frame); a crowd of bots on a
# flat, narrow screen neither shoves the player off before the start nor wins a level for a
# dead one; and crowds of any size stand still until the first touch.
set -euo pipefail
BIN=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A finger dragged to x = 1e38 while the player runs.
printf '10 down 540 960\n11 up\n30 down 540 900\n40 move 1e38 900\n45 move 1e38 800\n80 up\n' > "$tmp/far.txt"
rc=0
"$BIN" --headless --frames 120 --input "$tmp/far.txt" --dump "$tmp/far.json" --data-dir "$tmp/d1" 2>"$tmp/err" || rc=$?
if [ "$rc" = 2 ] && [ ! -e "$tmp/far.json" ]; then
  # A script reader that refuses such a coordinate stops the run before any frame: also sound.
  grep -q "line" "$tmp/err" || fail "far finger: refused without naming the line: $(cat "$tmp/err")"
else
  [ "$rc" = 0 ] || fail "far finger: exit $rc: $(cat "$tmp/err")"
  python3 - "$tmp/far.json" <<'PY'
import json, math, sys
d = json.load(open(sys.argv[1]))
p = d["player"]["position"]
assert all(isinstance(v, (int, float)) and math.isfinite(v) for v in p), p
assert p[0] > 1, f"the player ran right, towards the finger: {p}"
assert all(isinstance(v, (int, float)) and math.isfinite(v) for v in d["joystick"]["input"]), d["joystick"]
PY
fi

# Two hundred bots, a 2358 x 405 screen and a long step; the start comes at frame 800.
printf '800 down 1179 202\n801 up\n' > "$tmp/crowd.txt"
"$BIN" --headless --frames 2000 --seed 10712198712028272612 --bots 200 --dt 0.04765 --screen 2358x405 \
  --input "$tmp/crowd.txt" --dump "$tmp/crowd.json" --data-dir "$tmp/d2" 2>"$tmp/err" || fail "crowd: exit: $(cat "$tmp/err")"
python3 - "$tmp/crowd.json" <<'PY'
import json, math, sys
d = json.load(open(sys.argv[1]))
p = d["player"]["position"]
assert all(isinstance(v, (int, float)) and math.isfinite(v) for v in p), p
dead = False  # the player died since the last set-up
for e in d["events"]:
    name, player = e["name"], e.get("detail") == "Player"
    if name == "LevelSetuped":
        dead = False
    elif name == "Dead" and player:
        dead = True
    elif name in ("LevelStarted", "LevelPassed"):
        assert not dead, f"{name} at frame {e['frame']} with a dead player"
starts = [e["frame"] for e in d["events"] if e["name"] == "LevelStarted"]
assert starts == [802], starts
PY

# Crowds at set-up and after two seconds without a touch: nobody has moved or fallen, and
# every bot keeps its distance from the player's spawn.
for n in 5 50 200 1000; do
  "$BIN" --headless --frames 0 --bots $n --dump "$tmp/set-$n.json" --data-dir "$tmp/d-$n" 2>/dev/null || fail "$n bots: set-up"
  "$BIN" --headless --frames 120 --bots $n --dump "$tmp/wait-$n.json" --data-dir "$tmp/d-$n" 2>/dev/null || fail "$n bots: wait"
  python3 - "$tmp/set-$n.json" "$tmp/wait-$n.json" $n <<'PY'
import json, math, sys
a, b, n = json.load(open(sys.argv[1])), json.load(open(sys.argv[2])), int(sys.argv[3])
assert len(a["bots"]) == n and len(b["bots"]) == n, (len(a["bots"]), len(b["bots"]))
me = a["player"]["position"]
for i, (x, y) in enumerate(zip(a["bots"], b["bots"])):
    assert math.dist(x["position"], y["position"]) < 1e-4, f"{n} bots: bot {i} was pushed: {x['position']} -> {y['position']}"
    assert not y["Falling"] and y["alive"], f"{n} bots: bot {i} fell before the start"
    assert math.dist(x["position"], me) >= 4, f"{n} bots: bot {i} at {x['position']} on the player's side"
    assert math.hypot(x["position"][0], x["position"][2]) < 9, f"{n} bots: bot {i} off the floor"
assert math.dist(me, b["player"]["position"]) < 1e-4, f"{n} bots: the player was pushed"
assert not any(e["name"] == "Dead" for e in b["events"]), f"{n} bots: somebody died before the start"
PY
done
echo "e2e far_finger_and_crowds: ok"
