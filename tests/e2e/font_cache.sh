#!/usr/bin/env bash
# The font atlas is cached in the data directory: a start with the cache draws the same picture
# as the start that built it, and a damaged cache file is not trusted but built again. Whatever
# is at the cache's name (a FIFO, a symlink to a device or to another file, a huge sparse file)
# is refused without waiting or reading it, and replaced by the rebuilt file.
set -euo pipefail
BIN=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY
fail() { echo "FAIL: $*" >&2; exit 1; }
# shot NAME: a screenshot run (its error output in $tmp/NAME.err, its peak memory in KB in
# $tmp/NAME.kb), stopped after a minute: a start that waits on the cache file never ends.
shot() {
  python3 - "$tmp/$1.kb" timeout -k 5 60 "$BIN" --frames 3 --screenshot "$tmp/$1.png" --data-dir "$tmp/data" 2>"$tmp/$1.err" <<'PY' \
    || fail "the run '$1' failed: $(cat "$tmp/$1.err")"
import resource, subprocess, sys
code = subprocess.run(sys.argv[2:]).returncode
open(sys.argv[1], "w").write(str(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss))
sys.exit(code)
PY
}
warnings() { grep -c "font: the cached atlas" "$tmp/$1.err" || true; }

shot built
cache=$(ls "$tmp"/data/cache/font-*.atlas)
size=$(stat -c %s "$cache")
[ "$size" -gt 1000000 ] || fail "cache file too small: $size"
cp "$cache" "$tmp/good.atlas"
[ "$(warnings built)" -eq 0 ] || fail "a first start, with no cache yet, complained: $(cat "$tmp/built.err")"
shot cached
cmp -s "$tmp/built.png" "$tmp/cached.png" || fail "the cached atlas draws another picture"
[ "$(warnings cached)" -eq 0 ] || fail "a good cache was complained about: $(cat "$tmp/cached.err")"

# rebuilt NAME: after the damage, the same picture as the first start, one line saying the cache
# was not used, and the cache a regular file again, byte for byte the one first built.
rebuilt() {
  shot "$1"
  cmp -s "$tmp/built.png" "$tmp/$1.png" || fail "$1: the picture changed"
  [ "$(warnings "$1")" -eq 1 ] || fail "$1: not one line about the cache: $(cat "$tmp/$1.err")"
  [ -f "$cache" ] && [ ! -L "$cache" ] || fail "$1: the cache was not replaced by a regular file"
  cmp -s "$tmp/good.atlas" "$cache" || fail "$1: the cache was not rebuilt"
  [ "$(cat "$tmp/$1.kb")" -lt 1000000 ] || fail "$1: the start took $(cat "$tmp/$1.kb") KB"
}

# Cut short, then garbage over the header and glyph table (NaN advances, UVs far outside 0..1).
head -c 4096 "$cache" > "$tmp/short" && mv "$tmp/short" "$cache"
rebuilt short
python3 - "$cache" <<'PY'
import sys
p = sys.argv[1]
data = bytearray(open(p, "rb").read())
data[0:4096] = b"\xff" * 4096
open(p, "wb").write(data)
PY
rebuilt garbled

# Zeroed in place at its own size (what a crash of the file system can leave): every label would
# be gone for good if it were trusted.
truncate -s 0 "$cache" && truncate -s "$size" "$cache"
rebuilt zeroed
# Header and glyph table intact, the rows of glyphs from 64 KiB on (well past both) zeroed:
# only the checksum can tell.
python3 - "$cache" <<'PY'
import sys
p = sys.argv[1]
data = bytearray(open(p, "rb").read())
data[65536:len(data) // 2] = bytes(len(data) // 2 - 65536)
open(p, "wb").write(data)
PY
rebuilt texels
grep -q "checksum" "$tmp/texels.err" || fail "the damaged texels were not put down to the checksum: $(cat "$tmp/texels.err")"

# Not a regular file, or far too big: refused unread, then replaced.
rm "$cache" && mkfifo "$cache"
rebuilt fifo
rm "$cache" && ln -s /dev/zero "$cache"
rebuilt device
echo "not ours" > "$tmp/elsewhere" && rm "$cache" && ln -s "$tmp/elsewhere" "$cache"
rebuilt symlink
[ "$(cat "$tmp/elsewhere")" = "not ours" ] || fail "the rebuild wrote through the symlink"
rm "$cache" && truncate -s 5G "$cache"
rebuilt sparse
echo "e2e font cache: ok"
