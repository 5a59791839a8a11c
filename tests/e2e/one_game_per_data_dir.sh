#!/usr/bin/env bash
# One game per data directory. While a copy plays on a directory, a second one started on it
# (headless, a screenshot run through the window's front end, a replay into it) says in one line
# which directory is in use and by which process, and exits 2 before any frame runs, leaving the
# directory as it was; the first completes as if alone and its progress is what the save holds.
# A replay in its own directory is no conflict, and a copy killed outright leaves no stale lock.
set -euo pipefail
BIN=$1
tmp=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill -CONT "$p" 2>/dev/null || true; kill -KILL "$p" 2>/dev/null || true; done; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
D=$tmp/data

# Waits until copy $1 is past its start-up on $D: its first analytics event is on disk, which the
# game writes only after it has made the directory its own.
wait_started() {
  for _ in $(seq 1000); do
    [ -s "$D/analytics.jsonl" ] && return 0
    kill -0 "$1" 2>/dev/null || fail "the first copy ended before the checks: $(cat "$tmp/first.err")"
    sleep 0.01
  done
  fail "the first copy did not start within 10 s"
}

# The first copy wins levels for a while; it is stopped (SIGSTOP) while the others try, so it is
# surely still running then however fast the machine is.
"$BIN" --headless --autoplay --seed 3 --frames 20000 --until-wins 5 --data-dir "$D" --dump "$tmp/first.json" \
  >"$tmp/first.out" 2>"$tmp/first.err" &
first=$!
pids+=("$first")
wait_started "$first"
kill -STOP "$first"
snapshot() { (cd "$D" && find . -type f ! -name .buzzcut.lock -exec md5sum {} + | sort); }
snapshot >"$tmp/before"

printf 'seed 1\nscreen 1080x1920\n0 dt 0.0166667\n30 quit\n' >"$tmp/rec.txt"
expected="buzzcut: data directory $D is in use by another copy of the game (process $first)"
cases=(
  "headless|--headless --autoplay --frames 600 --stats --dump $tmp/second.json"
  "screenshot|--frames 3 --stats --screenshot $tmp/second.png"
  "replay into it|--replay $tmp/rec.txt --stats --dump $tmp/second.json"
)
for c in "${cases[@]}"; do
  name=${c%%|*}
  read -r -a args <<<"${c#*|}"
  rc=0
  timeout 60 "$BIN" "${args[@]}" --data-dir "$D" >"$tmp/second.out" 2>"$tmp/second.err" || rc=$?
  [ "$rc" = 2 ] || fail "$name: a second copy on a directory in use exited $rc: $(cat "$tmp/second.err")"
  [ "$(cat "$tmp/second.err")" = "$expected" ] || fail "$name: expected the one line '$expected', got: $(cat "$tmp/second.err")"
  ! grep -q '^start: first_frame' "$tmp/second.out" || fail "$name: a frame ran"
  [ ! -e "$tmp/second.json" ] && [ ! -e "$tmp/second.png" ] || fail "$name: the refused copy wrote its output"
done
snapshot | cmp -s - "$tmp/before" || fail "a refused copy changed the data directory"

# A replay in a directory of its own, and a game on another directory, run beside it.
"$BIN" --replay "$tmp/rec.txt" --dump "$tmp/replay.json" 2>"$tmp/replay.err" || fail "own-directory replay: $(cat "$tmp/replay.err")"
"$BIN" --headless --frames 5 --data-dir "$tmp/other" 2>"$tmp/other.err" || fail "another directory: $(cat "$tmp/other.err")"

kill -CONT "$first"
rc=0
wait "$first" || rc=$?
[ "$rc" = 0 ] || fail "the first copy exited $rc: $(cat "$tmp/first.err")"
[ ! -s "$tmp/first.err" ] || fail "the first copy complained: $(cat "$tmp/first.err")"

# The directory is free once the first has gone, and its save holds the first copy's progress.
"$BIN" --headless --frames 1 --data-dir "$D" --dump "$tmp/after.json" 2>"$tmp/after.err" || fail "after the first: $(cat "$tmp/after.err")"
python3 - "$tmp/first.json" "$tmp/after.json" <<'PY' || fail "the first copy's progress is not what the save holds"
import json, sys
first, after = (json.load(open(p)) for p in sys.argv[1:])
assert first["levels"]["CurrentLevelIndex"] == 5 and first["economy"]["Coins"] == 250, (first["levels"], first["economy"])
assert after["levels"]["CurrentLevelIndex"] == 5 and after["economy"]["Coins"] == 250, (after["levels"], after["economy"])
PY

# A copy killed outright (no chance to clean up) leaves the file, never the lock.
rm -f "$D/analytics.jsonl"
"$BIN" --headless --frames 100000000 --data-dir "$D" >/dev/null 2>&1 &
doomed=$!
pids+=("$doomed")
wait_started "$doomed"
kill -KILL "$doomed"
wait "$doomed" 2>/dev/null || true
[ -e "$D/.buzzcut.lock" ] || fail "no lock file"
"$BIN" --headless --frames 1 --data-dir "$D" 2>"$tmp/after.err" || fail "after a killed copy: $(cat "$tmp/after.err")"
echo "e2e one game per data directory: ok"
