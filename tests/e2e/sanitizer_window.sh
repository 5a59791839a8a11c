#!/usr/bin/env bash
# The window under AddressSanitizer and UndefinedBehaviorSanitizer, on a bare X server: no
# desktop and no session message bus, so SDL's bus library forks a helper to start one while the
# game starts up. A sanitizer build of the game (a build folder of its own, kept and reused: the
# first run compiles it, later ones only what changed) plays a short live session with the
# built-in player, starts a few more times, then renders screenshots (with a fresh data
# directory, and with the atlas cache the session left zeroed in place). Every run must end on
# its own and report nothing; the screenshots' state and picture must be the normal build's.
set -euo pipefail
BIN=$1
SRC=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v xvfb-run >/dev/null || fail "xvfb-run is needed (tools/setup-deps.sh)"

build=${BUZZCUT_SANITIZER_BUILD:-$(dirname "$BIN")/sanitizer-window}
start=$(date +%s)
{ cmake -S "$SRC" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUZZCUT_SANITIZE=address,undefined \
        -DBUZZCUT_BENCH=OFF && cmake --build "$build" --parallel "${JOBS:-$(nproc)}" --target buzzcut; } >"$tmp/build.log" 2>&1 \
  || { tail -40 "$tmp/build.log" >&2; fail "the sanitizer build failed"; }
echo "sanitizer build ($build): $(( $(date +%s) - start )) s"
ABIN=$build/buzzcut

# Leaks the game cannot mend: fontconfig's start-up keeps a little, and the bus library what a
# failed connection allocated. Mesa's software driver is loaded before the game so that its
# allocations, still held when it is unloaded at exit, are not counted as the game's leaks.
printf 'leak:libfontconfig.so\nleak:libdbus-1.so\n' > "$tmp/lsan.supp"
preload=""
for d in /usr/lib/*/dri/swrast_dri.so /usr/lib*/dri/swrast_dri.so; do [ -f "$d" ] && { preload=$d; break; }; done

starts=12
cat > "$tmp/session.sh" <<S
#!/usr/bin/env bash
set -uo pipefail
unset DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR  # no bus to find: the bus library tries to start one
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0
export UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS=suppressions=$tmp/lsan.supp
run() {  # NAME BINARY ARGS...: each run gets a minute, then is killed; the first that fails ends the session
  local name=\$1 bin=\$2; shift 2
  if [ "\$bin" = "$ABIN" ]; then
    LD_PRELOAD="$preload" timeout -k 5 60 "\$bin" "\$@" >"$tmp/\$name.out" 2>"$tmp/\$name.err"
  else
    timeout -k 5 60 "\$bin" "\$@" >"$tmp/\$name.out" 2>"$tmp/\$name.err"
  fi
  local code=\$?
  echo \$code > "$tmp/\$name.code"
  [ \$code -eq 0 ] || exit 0
}
run live "$ABIN" --frames 120 --autoplay --data-dir "$tmp/data"
# The hang this guards against is a race at start-up, likeliest while the workers build the
# atlas (no cache yet): a few more first starts make it show.
for i in \$(seq $starts); do run start\$i "$ABIN" --frames 2 --data-dir "$tmp/start\$i"; done
run shot "$ABIN" --frames 90 --autoplay --screenshot "$tmp/shot.png" --dump "$tmp/shot.json" --data-dir "$tmp/shot-data"
# A fresh data directory but for the atlas cache the live session left, zeroed in place.
mkdir -p "$tmp/zeroed-data/cache"
for f in "$tmp"/data/cache/font-*.atlas; do
  [ -f "\$f" ] && { cp "\$f" "$tmp/zeroed-data/cache/"; truncate -s 0 "$tmp/zeroed-data/cache/\${f##*/}"; truncate -s "\$(stat -c %s "\$f")" "$tmp/zeroed-data/cache/\${f##*/}"; }
done
run zeroed "$ABIN" --frames 90 --autoplay --screenshot "$tmp/zeroed.png" --data-dir "$tmp/zeroed-data"
run plain "$BIN" --frames 90 --autoplay --screenshot "$tmp/plain.png" --dump "$tmp/plain.json" --data-dir "$tmp/plain-data"
S
chmod +x "$tmp/session.sh"
timeout -k 5 600 xvfb-run -a -s "-screen 0 1024x1280x24" "$tmp/session.sh" || fail "xvfb-run failed"

for r in live $(seq -f 'start%g' $starts) shot zeroed plain; do
  [ -f "$tmp/$r.code" ] || fail "$r did not run"
  code=$(cat "$tmp/$r.code")
  if grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: (Address|UndefinedBehavior)Sanitizer" "$tmp/$r.err"; then
    cat "$tmp/$r.err" >&2
    fail "$r: a sanitizer report"
  fi
  [ "$code" -eq 0 ] || { tail -20 "$tmp/$r.err" >&2; fail "$r: exit code $code$([ "$code" -eq 124 ] && echo ' (it hung)')"; }
done
grep -q "font: the cached atlas" "$tmp/zeroed.err" || fail "the zeroed atlas cache was not noticed"
cmp -s "$tmp/shot.json" "$tmp/plain.json" || fail "the sanitizer build's screenshot run ends in another state"
cmp -s "$tmp/shot.png" "$tmp/plain.png" || fail "the sanitizer build draws another picture"
cmp -s "$tmp/zeroed.png" "$tmp/plain.png" || fail "the sanitizer build draws another picture from a rebuilt atlas"
echo "e2e sanitizer window: ok"
