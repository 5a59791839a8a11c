#!/usr/bin/env bash
# The shop end to end through the command line, on a save that holds 300 coins and seven skins:
# the skins button opens it, the unlock runs the roulette (nine ticks, then the unlock), the dump
# shows the shop and the economy; and a run that quits in the middle of a roulette still leaves
# the purchase complete, in the dump and in the save file the quit wrote.
set -euo pipefail
BIN=$1
INSPECT=$(dirname "$BIN")/save_inspect
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export BUZZCUT_SAVE_KEK=e2e-shop-pass
[ -x "$INSPECT" ] || fail "no save_inspect beside $BIN"

save() {  # data dir
  mkdir -p "$1"
  echo '{"Time":0,"LevelsSystem":{"CurrentLevelIndex":1,"LevelCount":2},"CoinsSystem":{"Coins":300},"ShopData":{"PurchasedSkins":[0,1,2,4,5,6,8],"PlayerSkin":4}}' > "$tmp/doc.json"
  "$INSPECT" --encode "$tmp/doc.json" "$1/progress.sav"
}
# Screen pixels of the default 1080 x 1920 screen: the skins button, then the unlock button once
# the cells are in.
printf '10 down 160 260\n11 up\n45 down 540 130\n46 up\n' > "$tmp/in.txt"

save "$tmp/full"
"$BIN" --headless --frames 200 --input "$tmp/in.txt" --data-dir "$tmp/full" --dump "$tmp/full.json" 2>"$tmp/err" || { cat "$tmp/err" >&2; fail "run"; }
save "$tmp/cut"
"$BIN" --headless --frames 70 --input "$tmp/in.txt" --data-dir "$tmp/cut" --dump "$tmp/cut.json" 2>>"$tmp/err" || { cat "$tmp/err" >&2; fail "run"; }
"$INSPECT" "$tmp/cut/progress.sav" > "$tmp/cut-save.json" || fail "the quit left no readable save"

python3 - "$tmp" <<'PY'
import json, sys
d = sys.argv[1]
for name in ("full", "cut"):
    j = json.load(open(f"{d}/{name}.json"))
    shop, eco = j["shop"], j["economy"]
    assert shop["open"] is True, (name, shop)
    assert len(shop["cells"]) == 9, shop
    assert not shop["roulette"] and not shop["inputBlocked"], (name, shop)
    assert eco["Coins"] == 50, (name, eco)
    won = eco["PurchasedSkins"][-1]
    assert won in (3, 7) and len(eco["PurchasedSkins"]) == 8, (name, eco)
    assert eco["PlayerSkin"] == won and shop["preview"] == won, (name, eco, shop)
    cells = shop["cells"]
    assert [c["selected"] for c in cells] == [i == won for i in range(9)], (name, cells)
    assert all(c["owned"] == (i in eco["PurchasedSkins"]) for i, c in enumerate(cells)), (name, cells)
    assert not any(c["highlighted"] for c in cells), (name, cells)
    assert shop["unlockInteractable"] is False, (name, shop)  # 50 coins
    ticks = [e for e in j["events"] if e["name"] == "PlayRouletteStep"]
    unlocks = [e["frame"] for e in j["events"] if e["name"] == "PlayUnlock"]
    assert len(unlocks) == 1, (name, unlocks)
    if name == "full":
        assert len(ticks) == 9, ticks
        assert 45 + 108 <= unlocks[0] <= 45 + 120, unlocks  # 1.8 s of waits after the press
    else:
        assert len(ticks) < 9, ticks  # cut short by the quit, and completed by it
    assert j["tutorial"] == {"shown": False, "text": "Drag to run, lift to throw"}, j["tutorial"]
saved = json.load(open(f"{d}/cut-save.json"))
cut = json.load(open(f"{d}/cut.json"))["economy"]
assert saved["CoinsSystem"]["Coins"] == 50, saved
assert saved["ShopData"] == {"PurchasedSkins": cut["PurchasedSkins"], "PlayerSkin": cut["PlayerSkin"]}, (saved, cut)
PY
echo "e2e shop: ok"
