#!/usr/bin/env bash
# End to end: a window session played by the built-in player (--autoplay) records its touches,
# so the replay plays the same game and writes the same dump byte for byte. Under a virtual X
# server when there is one (the offscreen driver otherwise).
set -euo pipefail
BIN=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export SDL_AUDIODRIVER=dummy
window=("$BIN")
if command -v xvfb-run >/dev/null; then window=(xvfb-run -a "$BIN"); else export SDL_VIDEODRIVER=offscreen; fi

"${window[@]}" --autoplay --frames 600 --seed 5 --record "$tmp/rec.txt" --dump "$tmp/window.json" \
  --data-dir "$tmp/data" 2>"$tmp/err" || fail "window session: $(cat "$tmp/err")"
grep -Eq '^[0-9]+ down [-0-9.e]+ [-0-9.e]+ [0-9]+$' "$tmp/rec.txt" || fail "no touch of the built-in player recorded"
"$BIN" --replay "$tmp/rec.txt" --dump "$tmp/replay.json" 2>"$tmp/err" || fail "replay: $(cat "$tmp/err")"
python3 - "$tmp/window.json" "$tmp/replay.json" <<'PY'
import json, sys
w, r = (json.load(open(p)) for p in sys.argv[1:])
names = [e["name"] for e in w["events"]]
assert "LevelStarted" in names, names  # the built-in player did start a level
if w != r:
    sys.exit("replay differs in " + str([k for k in w if w.get(k) != r.get(k)]))
PY
cmp -s "$tmp/window.json" "$tmp/replay.json" || fail "dumps differ byte for byte"
echo "e2e autoplay_replay: ok"
