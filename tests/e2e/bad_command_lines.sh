#!/usr/bin/env bash
# End to end: every command-line value is checked for what it means. Each bad call below must
# print a message, exit non-zero, write no dump, create no data directory and leave no file in
# the data directory's place, before any frame runs.
set -euo pipefail
BIN=$1
tmp=$(mktemp -d)
trap 'chmod -R u+rwx "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export XDG_DATA_HOME="$tmp/xdg" HOME="$tmp/home"
mkdir -p "$tmp/xdg" "$tmp/home" "$tmp/somedir"
ln -s loop "$tmp/loop"
: > "$tmp/plainfile"
long=$(printf 'n%.0s' $(seq 300))
printf '0 down 1 2\n1 wiggle\n' > "$tmp/badinput.txt"
DATA="$tmp/data"

# name | expected words in the message | arguments (one per field, separated by '|')
cases=(
  "dt nan|--dt|--dt|nan"
  "dt inf|--dt|--dt|inf"
  "dt negative|--dt|--dt|-0.01"
  "dt zero|--dt|--dt|0"
  "dt too long|--dt|--dt|2"
  "dt empty|--dt|--dt|"
  "dt a fraction as text|--dt|--dt|1/60"
  "frames negative|--frames|--frames|-1"
  "frames beyond any run|--frames|--frames|99999999999999999999"
  "frames just above the bound|--frames|--frames|100000001"
  "frames not whole|--frames|--frames|1.5"
  "seed negative|--seed|--seed|-1"
  "seed 2^64|--seed|--seed|18446744073709551616"
  "seed in exponent form|--seed|--seed|1e5"
  "screen 00x00|--screen|--screen|00x00"
  "screen 00x1920|--screen|--screen|00x1920"
  "screen zero height|--screen|--screen|1080x0"
  "screen wider than any driver|--screen|--screen|16385x10"
  "screen not WxH|--screen|--screen|10by20"
  "screen half given|--screen|--screen|1080x"
  "screenshot folder missing|screenshot|--screenshot|$tmp/none/shot.png"
  "screenshot under /proc|screenshot|--screenshot|/proc/shot.png"
  "screenshot is a directory|screenshot|--screenshot|$tmp/somedir"
  "dump folder missing|dump|--dump|$tmp/none/state.json"
  "dump is a directory|dump|--dump|$tmp/somedir"
  "input missing|input|--input|$tmp/none.txt"
  "input malformed|line 2|--input|$tmp/badinput.txt"
)
# Data-directory cases bring their own --data-dir.
data_cases=(
  "data dir empty|--data-dir|--data-dir|"
  "data dir through a symlink loop|symbolic links|--data-dir|$tmp/loop/buzzcut"
  "data dir with a 300-character name|too long|--data-dir|$tmp/$long"
  "data dir under a plain file|not a directory|--data-dir|$tmp/plainfile/buzzcut"
  "data dir under /proc|/proc|--data-dir|/proc/buzzcut-nope"
)

check_clean() {
  local what=$1
  [ ! -e "$tmp/out.json" ] || fail "$what: dump written"
  [ ! -e "$DATA" ] || fail "$what: data directory created"
  [ ! -e "$tmp/xdg/buzzcut" ] || fail "$what: default data directory created"
  [ ! -e "$tmp/home/.local" ] || fail "$what: home data directory created"
  [ ! -e "$tmp/somedir/shot.png" ] && [ -z "$(ls -A "$tmp/somedir")" ] || fail "$what: something written into a directory"
}

run_case() {
  local what=$1 words=$2; shift 2
  rm -rf "$tmp/out.json" "$DATA"
  local rc=0
  timeout 20 "$BIN" --headless --frames 5 --dump "$tmp/out.json" "$@" >"$tmp/out" 2>"$tmp/err" || rc=$?
  [ "$rc" -ne 0 ] || fail "$what: exit 0"
  [ "$rc" -ne 124 ] || fail "$what: still running after 20 s"
  [ "$rc" -lt 128 ] || fail "$what: killed by signal $((rc - 128)): $(cat "$tmp/err")"
  grep -q . "$tmp/err" || fail "$what: no message"
  grep -qF -- "$words" "$tmp/err" || fail "$what: message does not say '$words': $(cat "$tmp/err")"
  check_clean "$what"
}

for c in "${cases[@]}"; do
  IFS='|' read -r -a f <<<"$c|"
  name=${f[0]} words=${f[1]}
  args=("${f[@]:2}")
  run_case "$name" "$words" --data-dir "$DATA" "${args[@]}"
done
for c in "${data_cases[@]}"; do
  IFS='|' read -r -a f <<<"$c|"
  name=${f[0]} words=${f[1]}
  args=("${f[@]:2}")
  run_case "$name" "$words" "${args[@]}"
done
# The screenshot run is the one that draws: the same refusals hold there.
run_case "screenshot run with a zero screen" "--screen" --data-dir "$DATA" --screen 0x10 --screenshot "$tmp/shot.png"
[ ! -e "$tmp/shot.png" ] || fail "screenshot written for a refused call"
# XDG_DATA_HOME goes through the same checks as --data-dir.
XDG_DATA_HOME="$tmp/loop" run_case "XDG_DATA_HOME through a symlink loop" "symbolic links"
# A folder the user cannot enter (root enters every folder, so only then is this tried).
if [ "$(id -u)" -ne 0 ]; then
  mkdir -p "$tmp/closed/inner" && chmod 000 "$tmp/closed"
  run_case "data dir under an unenterable folder" "Permission denied" --data-dir "$tmp/closed/inner/buzzcut"
  chmod 755 "$tmp/closed"
fi

# The good edges still run: the largest seed, the bounds of --dt, a 1x1 screen, and the data
# directory appears only for a call that runs.
"$BIN" --headless --frames 3 --seed 18446744073709551615 --dt 0.0001 --screen 1x1 --data-dir "$DATA" --dump "$tmp/out.json" 2>"$tmp/err" ||
  fail "good edge values refused: $(cat "$tmp/err")"
[ -d "$DATA" ] || fail "no data directory for a good call"
"$BIN" --headless --frames 0 --dt 1 --data-dir "$DATA" 2>"$tmp/err" || fail "--frames 0 --dt 1 refused: $(cat "$tmp/err")"
echo "e2e bad_command_lines: ok"
