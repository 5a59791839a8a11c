#!/usr/bin/env bash
# End to end: every command-line value is checked for what it means. Each bad call below must
# print one line naming what is wrong, exit 2, write no dump, create no data directory and leave
# no file in the data directory's place, before any frame runs. Outputs refuse whatever is not a
# regular file at their path (and leave it as it was); scripts and recordings refuse lines no
# session could have made, naming the line.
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
# Things at an output's path that a rename would silently replace.
ln -s "$tmp/target.json" "$tmp/link.json"
mkfifo "$tmp/fifo"
python3 -c 'import socket,sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$tmp/sock"
# Recordings and scripts with lines no session makes.
printf 'seed 1\nscreen 540x960\n0 dt 0.02\n1 quit\n' > "$tmp/good.rec"
printf 'seed 1\n0 dt 1e-45\n1 quit\n' > "$tmp/tiny_dt.rec"
printf 'seed 1\n0 dt 0x0.1p0\n1 quit\n' > "$tmp/hex_dt.rec"
printf 'seed 1\nfile progress.sav\n1 quit\n' > "$tmp/no_data.rec"
printf 'seed 1\nscreen 540x960\n0 down 270 7681 7\n1 quit\n' > "$tmp/far.rec"
printf 'seed 1\n100000001 quit\n' > "$tmp/far_frame.rec"
printf '0 down nan 5\n' > "$tmp/nan_input.txt"
printf '3 down 10 20\n4 move 1e9 20\n' > "$tmp/far_input.txt"

# name | expected words in the message | arguments (one per field, separated by '|')
cases=(
  "dt nan|--dt|--dt|nan"
  "dt inf|--dt|--dt|inf"
  "dt negative|--dt|--dt|-0.01"
  "dt zero|--dt|--dt|0"
  "dt too long|--dt|--dt|2"
  "dt empty|--dt|--dt|"
  "dt a fraction as text|--dt|--dt|1/60"
  "frames negative|--frames wants|--frames|-1"
  "frames beyond any run|--frames wants|--frames|99999999999999999999"
  "frames just above the bound|--frames wants|--frames|100000001"
  "frames not whole|--frames wants|--frames|1.5"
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
  "dump folder missing|its folder does not exist|--dump|$tmp/none/state.json"
  "dump is a directory|a directory|--dump|$tmp/somedir"
  "input missing|input|--input|$tmp/none.txt"
  "input malformed|line 2|--input|$tmp/badinput.txt"
  "input position not a number|line 1: expected X and Y|--input|$tmp/nan_input.txt"
  "input position far off the screen|line 2: X and Y must lie within 8 screens|--input|$tmp/far_input.txt"
  "replay step below 0.0001|line 2: expected a time step in seconds from 0.0001 to 1|--replay|$tmp/tiny_dt.rec"
  "replay step in hex|line 2: |--replay|$tmp/hex_dt.rec"
  "replay file without contents|line 2: file wants its contents|--replay|$tmp/no_data.rec"
  "replay position far off the screen|line 3: X and Y must lie within 8 screens|--replay|$tmp/far.rec"
  "replay frame past any run|line 2: frame must be a whole number from 0 to 100000000|--replay|$tmp/far_frame.rec"
  "replay with the built-in player|--autoplay|--replay|$tmp/good.rec|--autoplay"
  "replay with an input script|--replay|--replay|$tmp/good.rec|--input|$tmp/badinput.txt"
  "dump through a symlink|symbolic link|--dump|$tmp/link.json"
  "dump on a FIFO|a FIFO|--dump|$tmp/fifo"
  "dump on a socket|a socket|--dump|$tmp/sock"
  "screenshot through a symlink|symbolic link|--screenshot|$tmp/link.json"
  "screenshot on a FIFO|a FIFO|--screenshot|$tmp/fifo"
  "bots none|--bots wants a whole number of bots per level from 1 to 1000|--bots|0"
  "bots over the bound|--bots wants|--bots|1001"
  "bots in hex|--bots wants|--bots|0x10"
  "bots negative|--bots wants|--bots|-4"
  "skill not a number|--autoplay-skill wants a skill from 0 to 1|--autoplay-skill|nan"
  "skill infinite|--autoplay-skill wants|--autoplay-skill|inf"
  "skill in hex|--autoplay-skill wants|--autoplay-skill|0x0.8"
  "skill above one|--autoplay-skill wants|--autoplay-skill|1.5"
  "skill with trailing junk|--autoplay-skill wants|--autoplay-skill|0.5x"
  "attract not a number|--attract-after wants seconds from 0 (never) to 86400|--attract-after|nan"
  "attract negative|--attract-after wants|--attract-after|-1"
  "attract in hex|--attract-after wants|--attract-after|0x10"
  "attract beyond a day|--attract-after wants|--attract-after|86401"
  "until-wins zero|--until-wins wants a whole number of wins from 1 to 100000000|--until-wins|0"
  "until-wins in hex|--until-wins wants|--until-wins|0x10"
  "until-wins not whole|--until-wins wants|--until-wins|1.5"
  "dt in hex|--dt|--dt|0x0.01"
  "dt with a leading blank|--dt|--dt| 0.01"
  "dt with trailing junk|--dt|--dt|0.01s"
  "frames in hex|--frames wants|--frames|0x10"
  "an unknown flag|--wiggle|--wiggle"
  "a value missing|--frames: 1 required|--frames"
)
# The recording is written by a window session (--record refuses headless runs).
window_cases=(
  "recording through a symlink|symbolic link|--record|$tmp/link.json"
  "recording on a FIFO|a FIFO|--record|$tmp/fifo"
  "recording on a socket|a socket|--record|$tmp/sock"
)
# A character device can only be made by root; as root a rename would replace even /dev/null.
if [ "$(id -u)" -eq 0 ]; then
  mknod "$tmp/nul" c 1 3
  cases+=("dump on a character device|a character device|--dump|$tmp/nul"
          "screenshot on a character device|a character device|--screenshot|$tmp/nul")
  window_cases+=("recording on a character device|a character device|--record|$tmp/nul")
fi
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

# The special files are still what they were: nothing replaced them.
check_specials() {
  local what=$1
  [ -L "$tmp/link.json" ] && [ ! -e "$tmp/target.json" ] || fail "$what: the symlink was replaced or followed"
  [ -p "$tmp/fifo" ] || fail "$what: the FIFO was replaced"
  [ -S "$tmp/sock" ] || fail "$what: the socket was replaced"
  [ ! -e "$tmp/nul" ] || [ -c "$tmp/nul" ] || fail "$what: the device was replaced"
}

MODE=(--headless)
run_case() {
  local what=$1 words=$2; shift 2
  rm -rf "$tmp/out.json" "$DATA"
  local rc=0
  # Each run asks for five frames and a dump (which a refusal must not write), unless the case
  # is about those: a flag given twice would be refused for that alone.
  local dump=(--dump "$tmp/out.json") frames=(--frames 5)
  case " $* " in *" --dump "*) dump=() ;; esac
  case " $* " in *" --frames "*) frames=() ;; esac
  timeout 20 "$BIN" "${MODE[@]}" "${frames[@]}" "${dump[@]}" "$@" >"$tmp/out" 2>"$tmp/err" || rc=$?
  [ "$rc" -ne 0 ] || fail "$what: exit 0"
  [ "$rc" -ne 124 ] || fail "$what: still running after 20 s"
  [ "$rc" -lt 128 ] || fail "$what: killed by signal $((rc - 128)): $(cat "$tmp/err")"
  [ "$rc" -eq 2 ] || fail "$what: exit $rc, not 2: $(cat "$tmp/err")"
  grep -q . "$tmp/err" || fail "$what: no message"
  [ "$(grep -c '' "$tmp/err")" -eq 1 ] || fail "$what: more than one line: $(cat "$tmp/err")"
  grep -qF -- "$words" "$tmp/err" || fail "$what: message does not say '$words': $(cat "$tmp/err")"
  ! grep -Eq '[0-9]{21,}' "$tmp/err" || fail "$what: a number no one can read: $(cat "$tmp/err")"
  check_clean "$what"
  check_specials "$what"
}

for c in "${cases[@]}"; do
  IFS='|' read -r -a f <<<"$c|"
  name=${f[0]} words=${f[1]}
  args=("${f[@]:2}")
  run_case "$name" "$words" --data-dir "$DATA" "${args[@]}"
done
MODE=()
for c in "${window_cases[@]}"; do
  IFS='|' read -r -a f <<<"$c|"
  name=${f[0]} words=${f[1]}
  args=("${f[@]:2}")
  run_case "$name" "$words" --data-dir "$DATA" "${args[@]}"
done
MODE=(--headless)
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

# Help is no refusal.
"$BIN" --help >"$tmp/out" 2>"$tmp/err" || fail "--help: exit $?"
grep -q -- "--autoplay-skill" "$tmp/out" || fail "--help printed no help"

# The good edges still run: the largest seed, the bounds of --dt, a 1x1 screen, and the data
# directory appears only for a call that runs.
"$BIN" --headless --frames 3 --seed 18446744073709551615 --dt 0.0001 --screen 1x1 --data-dir "$DATA" --dump "$tmp/out.json" 2>"$tmp/err" ||
  fail "good edge values refused: $(cat "$tmp/err")"
[ -d "$DATA" ] || fail "no data directory for a good call"
"$BIN" --headless --frames 0 --dt 1 --data-dir "$DATA" 2>"$tmp/err" || fail "--frames 0 --dt 1 refused: $(cat "$tmp/err")"
for edge in "--bots 1 --autoplay-skill 0 --until-wins 1 --attract-after 0" \
            "--bots 1000 --autoplay-skill 1 --until-wins 100000000 --attract-after 86400" \
            "--autoplay-skill 0.5 --attract-after 2.5e1 --dt .02"; do
  # shellcheck disable=SC2086
  "$BIN" --headless --frames 2 --autoplay $edge --data-dir "$DATA" 2>"$tmp/err" || fail "good values refused ($edge): $(cat "$tmp/err")"
done
echo "e2e bad_command_lines: ok"
