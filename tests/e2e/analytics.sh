#!/usr/bin/env bash
# End to end: the analytics outbox holds exactly the events the dump says were sent, first-run
# markers flip after the first run, "connection" follows the machine's network, and a broken
# outbox costs the events but never the run.
set -euo pipefail
BIN=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

printf '10 down 540 960\n11 up\n' > "$tmp/tap.txt"
printf '10 down 540 960\n11 up\n40 quit\n' > "$tmp/tapquit.txt"

check() {  # outbox, dump, expected first_start, expected total lines in the outbox
python3 - "$@" <<'PY'
import json, re, sys
outbox, dump, first, total = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
lines = [json.loads(l) for l in open(outbox)]
assert len(lines) == total, (len(lines), total)
d = json.load(open(dump))["analytics"]
sent = d["events"]
run = lines[-len(sent):]
assert [l["name"] for l in run] == [e["name"] for e in sent], (run, sent)
assert [l["params"] for l in run] == [e["params"] for e in sent]
for l in run:
    assert list(l) == ["name", "params", "game_time", "wall_time"], list(l)
    assert re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z", l["wall_time"]), l["wall_time"]
steps = [(e["params"]["step_name"], e["params"]["first_start"]) for e in sent if e["name"] == "technical"]
assert steps == [("01_appLaunch", first), ("02_fbInit", first), ("03_levelStart", first)], steps
start = [e for e in sent if e["name"] == "level_start"]
assert len(start) == 1 and list(start[0]["params"]) == ["level_number", "level_name", "level_count"], start
assert start[0]["params"]["level_name"] == "Level 1"
assert d["dropped"] == 0 and d["social"]["initialized"] is True, d
PY
}

"$BIN" --headless --frames 60 --input "$tmp/tap.txt" --data-dir "$tmp/data" --dump "$tmp/1.json" 2>"$tmp/err"
check "$tmp/data/analytics.jsonl" "$tmp/1.json" 1 4
# A second run appends, and every step is now reported as not the first; a scripted quit loses nothing.
"$BIN" --headless --frames 600 --input "$tmp/tapquit.txt" --data-dir "$tmp/data" --dump "$tmp/2.json" 2>"$tmp/err"
check "$tmp/data/analytics.jsonl" "$tmp/2.json" 0 8

# Networking off: a process in a network namespace of its own has only a loopback that is down.
if unshare -rn true 2>/dev/null; then
  unshare -rn "$BIN" --headless --frames 5 --data-dir "$tmp/data" --dump "$tmp/off.json" 2>/dev/null
  python3 -c "import json,sys; a=json.load(open(sys.argv[1]))['analytics']; assert a['connection'] is False, a" "$tmp/off.json" \
    || fail "connection reported with networking off"
else
  echo "e2e analytics: no network namespaces here, networking-off check skipped"
fi

# An outbox that cannot be written: the run completes, the events are dropped, one log line says so.
mkdir -p "$tmp/broken/analytics.jsonl"
"$BIN" --headless --frames 60 --input "$tmp/tap.txt" --data-dir "$tmp/broken" --dump "$tmp/3.json" 2>"$tmp/err3" \
  || fail "a broken outbox stopped the run"
python3 -c "import json,sys; a=json.load(open(sys.argv[1]))['analytics']; assert a['dropped'] == len(a['events']) == 4, a" "$tmp/3.json" \
  || fail "broken outbox: events not counted as dropped"
[ "$(grep -c 'Analytics outbox' "$tmp/err3")" = 1 ] || fail "broken outbox: expected one log line: $(cat "$tmp/err3")"
echo "e2e analytics: ok"
