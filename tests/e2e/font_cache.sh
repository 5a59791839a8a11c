#!/usr/bin/env bash
# The font atlas is cached in the data directory: a start with the cache draws the same picture
# as the start that built it, and a damaged cache file is not trusted but built again.
set -euo pipefail
BIN=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY
shot() { "$BIN" --frames 3 --screenshot "$tmp/$1.png" --data-dir "$tmp/data" 2>>"$tmp/err" || { cat "$tmp/err" >&2; exit 1; }; }

shot built
cache=$(ls "$tmp"/data/cache/font-*.atlas)
size=$(stat -c %s "$cache")
[ "$size" -gt 1000000 ] || { echo "cache file too small: $size" >&2; exit 1; }
shot cached
cmp -s "$tmp/built.png" "$tmp/cached.png" || { echo "the cached atlas draws another picture" >&2; exit 1; }

# Cut short, then glyph boxes outside the atlas: both are rebuilt, and the picture is the same.
head -c 4096 "$cache" > "$tmp/short" && mv "$tmp/short" "$cache"
shot short
cmp -s "$tmp/built.png" "$tmp/short.png" || { echo "a cut-short cache changed the picture" >&2; exit 1; }
[ "$(stat -c %s "$cache")" -eq "$size" ] || { echo "a cut-short cache was not rebuilt" >&2; exit 1; }
python3 - "$cache" <<'PY'
import sys
p = sys.argv[1]
data = bytearray(open(p, "rb").read())
data[0:4096] = b"\xff" * 4096  # the glyph table: NaN advances and UVs far outside 0..1
open(p, "wb").write(data)
PY
shot garbled
cmp -s "$tmp/built.png" "$tmp/garbled.png" || { echo "a garbled cache changed the picture" >&2; exit 1; }
echo "e2e font cache: ok"
