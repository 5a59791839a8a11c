#!/usr/bin/env bash
# Random play at scale: 100 seeds of 2,400 frames on every core, none may crash, hang, trip a
# sanitizer, start a level with a dead player or freeze. First, the tool is shown to catch each
# kind of failure on stand-in games.
set -euo pipefail
BIN=$1
SRC=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Stand-ins: each writes the dump it is asked for (the argument after --dump), then behaves.
stand_in() {  # name, shell body run after the dump path is known
  cat > "$tmp/$1" <<SH
#!/usr/bin/env bash
while [ \$# -gt 0 ]; do [ "\$1" = --dump ] && dump=\$2; shift; done
$2
SH
  chmod +x "$tmp/$1"
}
stand_in crash 'kill -SEGV $$'
stand_in deadstart 'echo "{\"frame\": 100, \"events\": [{\"frame\": 1, \"name\": \"LevelSetuped\"}, {\"frame\": 2, \"name\": \"Dead\", \"detail\": \"Player\"}, {\"frame\": 3, \"name\": \"LevelStarted\"}]}" > "$dump"'
stand_in frozen 'echo "{\"frame\": 4000, \"events\": [], \"activity\": {\"still\": 3700, \"longestStill\": 3700}}" > "$dump"'
stand_in asan 'echo "{\"frame\": 1, \"events\": []}" > "$dump"; echo "==1==ERROR: AddressSanitizer: heap-use-after-free" >&2'
stand_in hang 'sleep 30'
stand_in sound 'echo "{\"frame\": 1, \"events\": [], \"activity\": {\"still\": 0, \"longestStill\": 10}}" > "$dump"'
for bad in crash deadstart frozen asan hang; do
  if "$SRC/tools/chaos" --bin "$tmp/$bad" --seeds 2 --frames 10 --timeout 2 --out "$tmp/out-$bad" >"$tmp/log" 2>&1; then
    fail "chaos passed a game that does '$bad': $(cat "$tmp/log")"
  fi
  ls "$tmp/out-$bad"/input-1.txt >/dev/null || fail "$bad: the failing run's input was not kept"
done
"$SRC/tools/chaos" --bin "$tmp/sound" --seeds 2 --frames 10 >"$tmp/log" 2>&1 || fail "chaos failed a sound game: $(cat "$tmp/log")"

# The real game.
"$SRC/tools/chaos" --bin "$BIN" --seeds 100 --frames 2400 --out "$tmp/real"
echo "e2e chaos: ok"
