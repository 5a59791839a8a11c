#!/usr/bin/env bash
# The window in the background, under a real X server: hidden (unmapped) for a while, the game
# pauses and neither simulates nor draws; shown and focused again, it resumes where it was. The
# game time of the session is that of the frames run, so it falls short of the wall time by the
# time away; the recording holds the pause and the resume, and replays to the same state.
set -euo pipefail
BIN=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || fail "xvfb-run and xdotool are needed (tools/setup-deps.sh)"

cat > "$tmp/session.sh" <<S
#!/usr/bin/env bash
set -euo pipefail
SDL_AUDIODRIVER=dummy "$BIN" --record "$tmp/rec.txt" --dump "$tmp/window.json" --data-dir "$tmp/data" \
    >"$tmp/out" 2>&1 &
pid=\$!
wid=""
for i in \$(seq 50); do wid=\$(xdotool search --name '^buzzcut\$' 2>/dev/null | head -1 || true); [ -n "\$wid" ] && break; sleep 0.2; done
[ -n "\$wid" ] || { kill \$pid; echo "no window" >&2; exit 1; }
start=\$(date +%s.%N)
sleep 1.5
xdotool windowunmap --sync \$wid
sleep 3
xdotool windowmap --sync \$wid
xdotool windowfocus \$wid
sleep 1.5
kill -TERM \$pid
wait \$pid
end=\$(date +%s.%N)
echo "\$start \$end" > "$tmp/wall"
S
chmod +x "$tmp/session.sh"
timeout 120 xvfb-run -a -s "-screen 0 1024x1280x24" "$tmp/session.sh" || fail "session: $(cat "$tmp/out" 2>/dev/null)"

grep -q ' pause$' "$tmp/rec.txt" || fail "hiding did not pause"
grep -q ' resume$' "$tmp/rec.txt" || fail "showing again did not resume"
pause=$(awk '$2=="pause"{print $1; exit}' "$tmp/rec.txt")
resume=$(awk '$2=="resume"{print $1}' "$tmp/rec.txt" | tail -1)
[ "$resume" -ge "$pause" ] || fail "resume before pause"
python3 - "$tmp/window.json" "$tmp/wall" "$tmp/rec.txt" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
start, end = map(float, open(sys.argv[2]).read().split())
wall = end - start
frames = sum(1 for l in open(sys.argv[3]) if l.split()[1:2] == ["dt"])
assert frames > 10, f"only {frames} frames ran"
# Three seconds away: had the game gone on simulating, its time would be close to the wall's.
assert d["time"] < wall - 2.0, f"game time {d['time']:.2f} s against {wall:.2f} s of wall time"
PY
"$BIN" --replay "$tmp/rec.txt" --dump "$tmp/replay.json" 2>"$tmp/err" || fail "replay: $(cat "$tmp/err")"
cmp -s "$tmp/window.json" "$tmp/replay.json" || fail "the replay of the session differs"
echo "e2e window_away: ok"
