#!/usr/bin/env bash
# Runs that used to die in the physics step a frame after a cut, and restarts whose old level
# leaked into the new one (an old saw cutting the new player, an old bot taking a new pickup).
set -euo pipefail
BIN=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A tap to start, then an idle player: these seeds crashed within 800 frames.
printf '10 down 540 960\n11 up\n' > "$tmp/tap.txt"
for seed in 10 22 53 63; do
  "$BIN" --headless --frames 800 --input "$tmp/tap.txt" --seed "$seed" --data-dir "$tmp/d$seed" 2>"$tmp/err" ||
    fail "seed $seed exited $?: $(tail -3 "$tmp/err")"
done

# Lost at frame 307, restart tapped at 310: the set-up frame belongs to the new level alone.
printf '5 down 540 600\n6 up\n310 down 540 705\n311 up\n340 down 540 960\n341 up\n' > "$tmp/r.txt"
"$BIN" --headless --frames 900 --seed 20261222 --data-dir "$tmp/r" --input "$tmp/r.txt" --dump "$tmp/r.json" 2>/dev/null
# The same loss, restart at 330: every spawn point holds its pickup after the set-up.
printf '5 down 540 600\n6 up\n330 down 540 705\n331 up\n' > "$tmp/s.txt"
"$BIN" --headless --frames 335 --seed 20261222 --data-dir "$tmp/s" --input "$tmp/s.txt" --dump "$tmp/s.json" 2>/dev/null
python3 - "$tmp/r.json" "$tmp/s.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
ev = [(e["frame"], e["name"], e.get("detail")) for e in r["events"]]
setups = [f for f, n, _ in ev if n == "LevelSetuped" and f >= 0]
assert setups, ev
setup = setups[0]
start = next(f for f, n, _ in ev if n == "LevelStarted" and f > setup)
# Nothing of the old level acts in or after the set-up frame until the new level starts.
leaked = [e for e in ev if setup <= e[0] < start and e[1] != "LevelSetuped" and e[1] != "PlayButtonClick"]
assert not leaked, leaked
# The new level either goes on or ends the normal way: a death is followed by LevelFailed.
after = [e for e in ev if e[0] >= start]
deaths = [e for e in after if e[1] == "Dead" and e[2] == "Player"]
if deaths:
    assert any(e[1] == "LevelFailed" and e[0] >= deaths[0][0] for e in after), after
s = json.load(open(sys.argv[2]))
pickups = [x for x in s["saws"] if x["role"] == "pickup"]
assert len(pickups) == 6, s["saws"]
PY
echo "e2e restart_and_cut: ok"
