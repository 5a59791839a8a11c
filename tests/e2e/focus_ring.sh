#!/usr/bin/env bash
# The keys' focus ring on screen: the exit dialog opened by the back event alone (as a phone's
# back gesture, no key used) shows no ring; opened with Escape its ring frames Cancel; after a
# Tab it frames Exit and has left Cancel. The ring is the kit's yellow frame, 16 units round the
# focused button.
set -euo pipefail
BIN=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY

shot() {  # name, script lines
    printf "$2" > "$tmp/$1.txt"
    "$BIN" --frames 30 --screenshot "$tmp/$1.png" --input "$tmp/$1.txt" --data-dir "$tmp/data-$1" 2>>"$tmp/err" ||
        { cat "$tmp/err" >&2; exit 1; }
}
shot touch '5 back\n'
shot cancel '5 key escape down\n6 key escape up\n'
shot exit '5 key escape down\n6 key escape up\n10 key tab down\n11 key tab up\n'

python3 - "$tmp" "$(dirname "$0")/../../tools" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from pngread import read_png

def yellow(img, x0, y0, x1, y1):  # rows from the top
    w, h, bpp, rows = img
    n = 0
    for y in range(y0, y1):
        for x in range(x0, x1):
            r, g, b = rows[y][x * bpp:x * bpp + 3]
            if r >= 235 and g >= 215 and b <= 120: n += 1
    return n

d = sys.argv[1]
touch, cancel, exit_ = (read_png(f"{d}/{n}.png") for n in ("touch", "cancel", "exit"))
# At 540x960 (half the 1080x1920 layout) the card's buttons, ring included, stand in
# rows 495..595; Exit in columns 90..255, Cancel in 285..455 (the two rings meet between them).
EXIT, CANCEL = (90, 495, 255, 595), (285, 495, 455, 595)
# The ring's stroke is about 4 px wide here, round a 176 x 91 px frame: some 1,000 pixels.
assert yellow(touch, *EXIT) < 20 and yellow(touch, *CANCEL) < 20, "a ring with no key used"
on_cancel = yellow(cancel, *CANCEL)
assert on_cancel > 500, f"no ring round Cancel after Escape: {on_cancel} yellow pixels"
assert yellow(cancel, *EXIT) < on_cancel * 0.2, "the ring is not only round Cancel"
on_exit = yellow(exit_, *EXIT)
assert on_exit > 500, f"no ring round Exit after Tab: {on_exit} yellow pixels"
assert yellow(exit_, *CANCEL) < on_exit * 0.2, "the ring stayed on Cancel"
print(f"focus ring: none by touch, {on_cancel} px round Cancel, {on_exit} px round Exit")
PY
echo "e2e focus ring: ok"
