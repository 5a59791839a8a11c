#!/usr/bin/env bash
# End to end: the files --input and --replay read are hostile until read. A FIFO, a device (or a
# symlink to one), a directory, a missing or an oversized file is refused at once, exit 2, in one
# line naming the file and why. A recording cut before its quit line replays to its last frame
# and stops by itself, saying so; a replay removes its throw-away data directory on every exit,
# a SIGTERM or SIGINT included.
set -euo pipefail
BIN=$1
tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# Every replay's throw-away directory is made here, where the test can see what is left.
export TMPDIR="$tmp/tmpdir"
mkdir -p "$TMPDIR"

mkfifo "$tmp/fifo"
ln -s /dev/urandom "$tmp/random"
mkdir "$tmp/folder"
truncate -s $((64 * 1024 * 1024 + 1)) "$tmp/huge.txt"  # sparse: one byte over the cap

# name | the words the reason must hold | the file
inputs=(
  "a FIFO with no writer|a FIFO|$tmp/fifo"
  "/dev/zero|a character device|/dev/zero"
  "a symlink to /dev/urandom|a character device|$tmp/random"
  "a directory|a directory|$tmp/folder"
  "a missing file|No such file|$tmp/none.txt"
  "a file over the cap|too large|$tmp/huge.txt"
)
for flag in --input --replay; do
  for c in "${inputs[@]}"; do
    IFS='|' read -r name words file <<<"$c"
    what="$flag $name"
    rc=0
    timeout 20 "$BIN" --headless --frames 5 "$flag" "$file" --data-dir "$tmp/data" >"$tmp/out" 2>"$tmp/err" || rc=$?
    [ "$rc" -ne 124 ] || fail "$what: still running after 20 s"
    [ "$rc" -eq 2 ] || fail "$what: exit $rc, not 2: $(head -c 300 "$tmp/err")"
    [ "$(grep -c '' "$tmp/err")" -eq 1 ] || fail "$what: not one line: $(head -c 300 "$tmp/err")"
    grep -qF -- "$file" "$tmp/err" || fail "$what: the file is not named: $(cat "$tmp/err")"
    grep -qF -- "$words" "$tmp/err" || fail "$what: the reason does not say '$words': $(cat "$tmp/err")"
    [ ! -e "$tmp/data" ] || fail "$what: a data directory was made"
    [ -z "$(ls -A "$TMPDIR")" ] || fail "$what: left $(ls "$TMPDIR")"
  done
done

# A short window session with a tap and a drag, recorded; its replay and the replay of the same
# recording without its quit line are the same run.
printf '10 down 270 480\n11 up\n30 down 200 300\n40 move 260 420\n50 up\n' > "$tmp/session.txt"
"$BIN" --frames 60 --input "$tmp/session.txt" --record "$tmp/rec.txt" --data-dir "$tmp/window-data" 2>"$tmp/err" ||
  fail "window session: $(cat "$tmp/err")"
[ "$(tail -n 1 "$tmp/rec.txt")" = "60 quit" ] || fail "the recording does not end with its quit line: $(tail -n 2 "$tmp/rec.txt")"
head -n -1 "$tmp/rec.txt" > "$tmp/cut.rec"
"$BIN" --replay "$tmp/rec.txt" --dump "$tmp/whole.json" 2>"$tmp/err" || fail "whole replay: $(cat "$tmp/err")"
[ ! -s "$tmp/err" ] || fail "a whole replay said something: $(cat "$tmp/err")"
rc=0
timeout 20 "$BIN" --replay "$tmp/cut.rec" --dump "$tmp/cut.json" 2>"$tmp/err" || rc=$?
[ "$rc" -ne 124 ] || fail "a replay without its quit line ran on for 20 s"
[ "$rc" -eq 0 ] || fail "cut replay: exit $rc: $(cat "$tmp/err")"
[ "$(grep -c '' "$tmp/err")" -eq 1 ] || fail "cut replay: not one line: $(cat "$tmp/err")"
grep -q "ends after frame 59 without its quit line" "$tmp/err" || fail "cut replay does not say where it ended: $(cat "$tmp/err")"
cmp -s "$tmp/whole.json" "$tmp/cut.json" || fail "the cut replay's dump differs from the whole one's"
[ -z "$(ls -A "$TMPDIR")" ] || fail "replays left $(ls "$TMPDIR")"

# Stopped from outside: a recording that would run for a hundred million frames is signalled once
# its first frame is done. It stops within a frame, writes no dump, exits 128 + the signal and
# leaves no data directory behind.
printf 'seed 1\nscreen 540x960\nfile note.txt aGk=\n100000000 quit\n' > "$tmp/long.rec"
for sig in TERM INT; do
  rm -f "$tmp/out" "$tmp/err" "$tmp/long.json"
  "$BIN" --replay "$tmp/long.rec" --stats --dump "$tmp/long.json" >"$tmp/out" 2>"$tmp/err" &
  pid=$!
  pids+=("$pid")
  for _ in $(seq 200); do grep -q '^start:' "$tmp/out" 2>/dev/null && break; sleep 0.05; done
  grep -q '^start:' "$tmp/out" || fail "SIG$sig: the long replay did not start: $(cat "$tmp/err")"
  ls "$TMPDIR" | grep -q '^buzzcut-replay-' || fail "SIG$sig: no data directory while the replay runs"
  kill -s "$sig" "$pid"
  for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$pid" 2>/dev/null && fail "SIG$sig: still running 10 s after the signal"
  rc=0
  wait "$pid" || rc=$?
  want=$((128 + $(kill -l "$sig")))
  [ "$rc" -eq "$want" ] || fail "SIG$sig: exit $rc, not $want: $(cat "$tmp/err")"
  grep -q "stopped by signal" "$tmp/err" || fail "SIG$sig: no word of the signal: $(cat "$tmp/err")"
  [ ! -e "$tmp/long.json" ] || fail "SIG$sig: a dump of a run cut short"
  [ -z "$(ls -A "$TMPDIR")" ] || fail "SIG$sig: left $(ls "$TMPDIR")"
done
echo "e2e script_files: ok"
