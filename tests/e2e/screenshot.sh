#!/usr/bin/env bash
# The window's renderer end to end, with no display and no sound card: render the start screen
# through the offscreen video driver and check the picture. It must have the asked size, show a
# scene (not one flat colour), and carry the "Tap to play" label where the layout puts it: the
# label's box is full of white glyph pixels with their dark rim before the tap, and loses them
# once a tap has started the level and hidden the start screen.
set -euo pipefail
BIN=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY

"$BIN" --frames 30 --screenshot "$tmp/start.png" --data-dir "$tmp/data" 2>"$tmp/err" || { cat "$tmp/err" >&2; exit 1; }
printf '# tap the middle of the screen\n5 down 270 480\n6 up\n' > "$tmp/tap.txt"
"$BIN" --frames 30 --screenshot "$tmp/play.png" --input "$tmp/tap.txt" --data-dir "$tmp/data2" 2>>"$tmp/err" || { cat "$tmp/err" >&2; exit 1; }
# The skins button (bottom left of the start screen) opens the shop with its live preview.
printf '# the skins button\n5 down 80 130\n6 up\n' > "$tmp/shop.txt"
"$BIN" --frames 40 --screenshot "$tmp/shop.png" --input "$tmp/shop.txt" --data-dir "$tmp/data4" 2>>"$tmp/err" || { cat "$tmp/err" >&2; exit 1; }
# Another size gives a picture of that size.
"$BIN" --frames 3 --screen 360x640 --screenshot "$tmp/small.png" --data-dir "$tmp/data3" 2>>"$tmp/err" || { cat "$tmp/err" >&2; exit 1; }

python3 - "$tmp" "$(dirname "$0")/../../tools" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from pngread import read_png


def pixel(img, x, y):  # y from the top
    w, h, bpp, rows = img
    return tuple(rows[y][x * bpp:x * bpp + 3])

def counts(img, x0, y0, x1, y1):
    white = dark = 0
    for y in range(y0, y1):
        for x in range(x0, x1):
            r, g, b = pixel(img, x, y)
            if min(r, g, b) >= 235: white += 1
            if max(r, g, b) <= 140: dark += 1
    return white, dark

d = sys.argv[1]
start, play, small, shop = (read_png(f"{d}/{n}.png") for n in ("start", "play", "small", "shop"))
assert start[:2] == (540, 960), start[:2]
assert small[:2] == (360, 640), small[:2]

# Not blank: many distinct colours across the picture.
colours = {pixel(start, x, y) for y in range(0, 960, 7) for x in range(0, 540, 7)}
assert len(colours) > 200, f"only {len(colours)} colours: blank or flat picture"

# "Tap to play": 900 x 160 canvas units at (0.5, 0.3) of a 1080 x 1920 reference, scale 0.5 here,
# so its box spans x 45..495 and rows 632..712 from the top. The glyphs sit in its middle.
box = (120, 650, 420, 695)
w_start, d_start = counts(start, *box)
w_play, d_play = counts(play, *box)
area = (box[2] - box[0]) * (box[3] - box[1])
assert w_start > area * 0.10, f"label glyphs missing: {w_start} white pixels of {area}"
assert d_start > area * 0.03, f"label rim missing: {d_start} dark pixels of {area}"
assert w_play < w_start * 0.25 and d_play < d_start * 0.5, f"label still drawn after the tap: white {w_play} vs {w_start}, rim {d_play} vs {d_start}"
# Away from the label the two pictures are the same scene (the camera has not moved).
assert pixel(start, 20, 900) == pixel(play, 20, 900), (pixel(start, 20, 900), pixel(play, 20, 900))
# The shop's preview: its camera draws the dancing character into a picture 600 units wide at
# (0.5, 1400 units up), so rows 110..410 and columns 120..420 here. A fresh player wears the
# blue-shirted first skin, and the screen around it is violet: blue shirt pixels prove the
# camera's texture reached the screen.
def blue(img, x0, y0, x1, y1):
    n = 0
    for y in range(y0, y1, 2):
        for x in range(x0, x1, 2):
            r, g, b = pixel(img, x, y)
            if b >= 170 and g >= 80 and r <= 120 and b - r >= 90: n += 1
    return n
inside = blue(shop, 120, 110, 420, 410)
assert inside > 60, f"no character in the shop's preview: {inside} blue pixels"
assert pixel(shop, 270, 20) != pixel(start, 270, 20), "the shop covers the start screen"
print(f"screenshot: {len(colours)} colours; label box white {w_start} -> {w_play}, rim {d_start}; shop preview {inside} shirt pixels")
PY
echo "e2e screenshot: ok"
