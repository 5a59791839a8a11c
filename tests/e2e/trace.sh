#!/usr/bin/env bash
# --trace: one line per frame of the simulation's state as exact bits, the same for the same
# run, and refused where it cannot be written or there is no headless run to trace.
set -euo pipefail
BIN=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

printf '10 down 540 960\n11 up\n20 down 540 700\n21 move 640 760\n90 up\n' > "$tmp/walk.txt"
for n in 1 2; do
  "$BIN" --headless --frames 150 --input "$tmp/walk.txt" --trace "$tmp/t$n.txt" --data-dir "$tmp/d$n" 2>"$tmp/err$n" \
    || { cat "$tmp/err$n"; fail "a traced run failed"; }
done
cmp -s "$tmp/t1.txt" "$tmp/t2.txt" || fail "two runs of one script traced differently"
python3 - "$tmp/t1.txt" <<'PY'
import struct, sys
lines = open(sys.argv[1]).read().splitlines()
assert len(lines) == 150, f"{len(lines)} lines for 150 frames"
for f, line in enumerate(lines):
    t = line.split()
    assert t[:2] == ["F", str(f)] and t[2] == "rng" and len(t[3]) == 16, line[:80]
first, last = lines[0].split(), lines[-1].split()
bodies = first.count("b")
fighters = first.count("y")
assert bodies >= 10 and fighters == 5, (bodies, fighters)  # saws, props, the player and four bots
# The player runs: its body moved between the first and the last frame (each value is 8 hex digits).
def player(tokens):
    i = tokens.index("Player")
    return [struct.unpack(">f", bytes.fromhex(x))[0] for x in tokens[i + 1:i + 4]]
p0, p1 = player(first), player(last)
assert abs(p1[0] - p0[0]) + abs(p1[2] - p0[2]) > 1, (p0, p1)
assert first[3] != last[3], "the generator drew nothing"
PY
# A FIFO is refused before the run, as for --dump; a window run has no trace.
mkfifo "$tmp/fifo"
set +e
timeout 20 "$BIN" --headless --frames 5 --trace "$tmp/fifo" --data-dir "$tmp/d3" 2>"$tmp/err3"; code=$?
timeout 20 "$BIN" --frames 5 --trace "$tmp/t3.txt" --data-dir "$tmp/d4" 2>"$tmp/err4"; code4=$?
set -e
[ "$code" = 2 ] && grep -q "cannot write the trace to $tmp/fifo" "$tmp/err3" || { cat "$tmp/err3"; fail "a FIFO trace path was not refused ($code)"; }
[ "$code4" = 2 ] && grep -q -- "--trace traces a headless run" "$tmp/err4" || { cat "$tmp/err4"; fail "a window run took --trace ($code4)"; }
echo "ok: traces"
