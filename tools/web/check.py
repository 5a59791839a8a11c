#!/usr/bin/env python3
# Judges what tools/web/drive.mjs saw in the browser against the native headless runs, and
# prints the page's figures.  check.py OUTDIR NATIVEDIR WEBDIR
import gzip
import json
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pngread import read_png  # noqa: E402

out, native_dir, web = sys.argv[1:4]
failures = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what)
    if not ok:
        failures.append(what)


def load(path):
    with open(path) as f:
        return json.load(f)


def events(d):
    return [(e["frame"], e["name"], e.get("detail")) for e in d["events"]]


def numbers(value, prefix=""):
    """Every number in a JSON value with its path, for measuring drift."""
    if isinstance(value, bool):
        return
    if isinstance(value, (int, float)):
        yield prefix, float(value)
    elif isinstance(value, list):
        for i, v in enumerate(value):
            yield from numbers(v, f"{prefix}[{i}]")
    elif isinstance(value, dict):
        for k, v in value.items():
            yield from numbers(v, f"{prefix}.{k}")


def drift(a, b, sections=("player", "bots", "saws", "props")):
    """Largest differences between the same numbers of two dumps: positions (metres), angles
    (degrees, the short way round) and any other value, each with where it is."""
    worst = {"position": (0.0, None), "angle": (0.0, None), "other": (0.0, None)}
    unmatched = 0
    for s in sections:
        na, nb = dict(numbers(a.get(s), s)), dict(numbers(b.get(s), s))
        unmatched += len(set(na) ^ set(nb))
        for k in na.keys() & nb.keys():
            d = abs(na[k] - nb[k])
            kind = "position" if ".position" in k else "angle" if k.endswith("yaw") else "other"
            if kind == "angle":
                d = min(d % 360, 360 - d % 360)
            if d > worst[kind][0]:
                worst[kind] = (d, k)
    return worst, unmatched


def describe(worst):
    return ", ".join(f"{kind} {d:.3g} at {where}" if where else f"{kind} 0" for kind, (d, where) in worst.items())


def compare(name, web_dump, native_dump):
    we, ne = events(web_dump), events(native_dump)
    first = next((i for i, (x, y) in enumerate(zip(we, ne)) if x != y), None)
    if first is None and len(we) != len(ne):
        first = min(len(we), len(ne))
    worst, unmatched = drift(web_dump, native_dump)
    extra = f" ({unmatched} values only on one side)" if unmatched else ""
    if first is None:
        print(f"      {name}: {len(we)} events, the same as native; largest differences: {describe(worst)}{extra}")
    else:
        print(f"      {name}: events part at #{first}: web {we[first] if first < len(we) else None} "
              f"vs native {ne[first] if first < len(ne) else None}; largest differences: {describe(worst)}{extra}")
    return first, we, ne




def colours(img, step=8):
    w, h, bpp, rows = img
    seen = {}
    for y in range(0, h, step):
        for x in range(0, w, step):
            px = rows[y][x * bpp:x * bpp + 3]
            seen[px] = seen.get(px, 0) + 1
    return seen


def median(v):
    v = sorted(v)
    return v[len(v) // 2] if v else float("nan")


results = load(os.path.join(out, "results.json"))
native = load(os.path.join(native_dir, "native.json"))
scripted = load(os.path.join(out, "scripted.json"))

# The scripted run: the tap starts the level, a saw cuts, the events match the native run's.
names = [(f, n) for f, n, _ in events(scripted)]
check((-1, "LevelSetuped") in names and (12, "LevelStarted") in names, "the level starts on the frame after the scripted tap")
check(any(n == "Sliced" for _, n in names), "a cut happens in the scripted run")
first, we, ne = compare(f"{scripted['frame'] + 1} frames", scripted, native)
check(first is None, "the browser's events are the native headless run's, same seed and script")
check(scripted["frame"] == native["frame"], "the browser ran as many frames as the native run")
# Analytics: the page has no threads, so its outbox writes on the main thread at each send; the
# events it sent are the native run's, in order with their parameters and game times, none dropped.
wa, na = scripted.get("analytics", {}), native.get("analytics", {})
sent = na.get("events", [])
check(len(sent) > 0 and wa.get("events") == sent, f"the page's analytics events are the native run's ({len(sent)} events)")
check(wa.get("dropped") == 0 and na.get("dropped") == 0, f"no analytics event dropped (page {wa.get('dropped')}, native {na.get('dropped')})")
if os.path.exists(os.path.join(out, "long.json")) and os.path.exists(os.path.join(native_dir, "native-long.json")):
    long_web, long_native = load(os.path.join(out, "long.json")), load(os.path.join(native_dir, "native-long.json"))
    compare(f"{long_web['frame'] + 1} frames (reported, not judged)", long_web, long_native)

probes = sorted(int(f[6:-5]) for f in os.listdir(out) if f.startswith("probe-") and f.endswith(".json"))
for n in probes:
    compare(f"{n} frames (probe)", load(os.path.join(out, f"probe-{n}.json")), load(os.path.join(native_dir, f"native-probe-{n}.json")))

# The picture: the canvas drew a scene, not one flat colour.
for shot in ("scripted", "play"):
    path = os.path.join(out, f"{shot}.png")
    img = read_png(path)
    seen = colours(img)
    top = max(seen.values()) / sum(seen.values())
    check(len(seen) > 50 and top < 0.8, f"{shot} screenshot {img[0]}x{img[1]} shows a scene ({len(seen)} colours, "
          f"the commonest on {100 * top:.0f}% of samples)")
check(results["play"].get("canvas") == [1080, 1920],
      f"the playing canvas has the window's size at its pixel ratio ({results['play'].get('canvas')} for 540x960 at 2)")

# Storage: the planted save is read, the game's own save reaches IndexedDB and a reload reads it.
saving, reloaded = load(os.path.join(out, "saving.json")), load(os.path.join(out, "reloaded.json"))
check(saving["economy"]["Coins"] == 123, f"the page reads the save kept in its storage (coins {saving['economy']['Coins']})")
check(results["saving"]["saved"] >= 1, f"the game's save was copied to IndexedDB ({results['saving']['saved']} copies)")
check(reloaded["economy"]["Coins"] == 123, f"a reload keeps the coins ({reloaded['economy']['Coins']})")
check(reloaded["levels"]["LevelCount"] == saving["levels"]["LevelCount"] == 8,
      f"a reload keeps what the game saved (level count {reloaded['levels']['LevelCount']}, 7 planted + 1 started)")

play = results["play"]
# Playing: a real touch starts the level and a held finger works the stick, with a second
# finger down at the same time.
check((play.get("shellAfterEscape") or {}).get("exit") is True and (play.get("shellAfterSecondEscape") or {}).get("exit") is False,
      "Escape opens the exit dialog and closes it again")
check(play.get("audioBefore") == "none" and play.get("audioAfterTap") == "running",
      f"sound starts with the first tap or key (audio {play.get('audioBefore')} before, {play.get('audioAfterTap')} after)")
check(play.get("touchStartedLevel") is True, "a touch on the start screen starts the level")
stick = play.get("joystickWhileHeld") or {}
check(stick.get("visible") is True and any(abs(v) > 0.05 for v in stick.get("input", [0, 0])),
      f"a held, moved finger works the stick ({stick}, player {play.get('playerWhileHeld')})")
print(f"      with a second finger down and up meanwhile, the stick reads {play.get('joystickAfterSecondFinger')}")

# Playing: the back gesture is the back key, and the page stays.
check(play.get("shellAfterFirstBack", {}) and play["shellAfterFirstBack"].get("exit") is True,
      f"the back gesture opens the exit dialog (history before {play.get('historyBeforeBack')}, after both {play.get('historyAfterBacks')})")
check(play.get("shellAfterSecondBack", {}) and play["shellAfterSecondBack"].get("exit") is False, "a second back gesture closes it")
check(play.get("url") == play.get("expectedUrl"), f"the page is still there after both ({play.get('url')})")
check((play.get("exitDialogBeforeExit") or {}).get("exit") is True and play.get("urlAfterExit", "").split("?")[0].endswith("index.html")
      and play.get("urlAfterExit") != play.get("exitUrl"),
      f"the exit dialog's Exit leaves the page for the one before ({play.get('urlAfterExit')}; the dialog was "
      f"{'open' if (play.get('exitDialogBeforeExit') or {}).get('exit') else 'not open'} before the tap, "
      f"the page said {play.get('pageTextAfterExit')!r})")
hidden = play.get("hidden", {})
t = hidden.get("times", [None, None, None])
check(None not in t and t[0] == t[1] and t[2] > t[1], f"a hidden tab pauses the game and showing it resumes (game time {t})")
check(hidden.get("savedAfter", 0) > hidden.get("savedBefore", 0), "hiding the tab saves the game to IndexedDB")
errors = [l for l in play.get("console", []) if "EXCEPTION" in l or "error" in l.lower() or "abort" in l.lower()]
check(not errors, "the playing page logs no error" + (": " + "; ".join(errors[:3]) if errors else ""))

# The engine's own error and warning lines ("E: ...", "W: ..."), in every phase: none but these,
# each with the reason it is expected.
EXPECTED_LOG_LINES = [
    # None today: add a pattern here only with the reason the page prints it.
]
lines = results.get("lines", [])
unexpected = [f"[{l['phase']}] {l['text']}" for l in lines
              if re.match(r"^[EW]: ", l["text"]) and not any(p.match(l["text"]) for p in EXPECTED_LOG_LINES)]
check(bool(lines) and not unexpected, f"the page prints no unexpected E: or W: line ({len(lines)} lines read)"
      + (": " + "; ".join(unexpected[:5]) if unexpected else ""))

# Haptics: the player's saw cutting bots reaches navigator.vibrate as the game's medium pulse
# (30 ms; 60 is the heavy one, the player's own cut); with the vibration switch off in the
# preferences, the same run, with the same cuts, gives none.
def player_kills(events):
    return [e["frame"] for e in events if e["name"] == "Kill" and str(e.get("detail", "")).startswith("Player >")]
on, off = results.get("vibrationOn", {}), results.get("vibrationOff", {})
pulses = on.get("pulses")
check(bool(player_kills(on.get("events", []))) and isinstance(pulses, list) and 30 in pulses
      and all(p in (30, 60) for p in pulses),
      f"the player's saw cutting a bot vibrates the phone (pulses {pulses}, bots cut at frames {player_kills(on.get('events', []))})")
check(off.get("pulses") == [] and bool(player_kills(off.get("events", []))),
      f"with the vibration switch off the same cuts give no pulse (pulses {off.get('pulses')}, "
      f"bots cut at frames {player_kills(off.get('events', []))})")

# Installable: the manifest as Chromium reads it, and nothing in the way of installing.
app = results.get("app", {})
m = app.get("manifest") or {}
check(app.get("manifestErrors") == [] and m.get("display") == "fullscreen" and m.get("orientation") == "portrait"
      and {i.get("sizes") for i in m.get("icons", [])} >= {"192x192", "512x512"} and m.get("start_url") and m.get("scope"),
      f"the manifest is read without errors ({app.get('manifestUrl')}; errors {app.get('manifestErrors')})")
check(app.get("installabilityErrors") == [], f"nothing keeps the page from being installed ({app.get('installabilityErrors')})")
check(str(app.get("worker", "")).endswith("/sw.js"), f"the service worker is in charge of the page ({app.get('worker')}, caches {app.get('caches')})")

# Offline: with the network off and the server gone, a fresh load starts and plays a level.
offline = results.get("offline", {})
check(offline.get("serverStopped") is True and offline.get("serverAnswers") is False
      and "LevelStarted" in offline.get("events", []) and "Sliced" in offline.get("events", []),
      f"offline, the page starts from the worker's cache and plays a level (server answers: {offline.get('serverAnswers')}, "
      f"events {sorted(set(offline.get('events', [])))})")

# Safe areas: insets set on the page's custom properties reach the game in canvas pixels, and
# the settings button, the coin counter and the top bar move inside them.
sa = results.get("safeArea", {})
before, after = sa.get("before") or {}, sa.get("after") or {}
css, ratio = sa.get("css", {}), sa.get("ratio") or 0
want = [css.get("left", 0) * ratio, css.get("bottom", 0) * ratio, css.get("right", 0) * ratio, css.get("top", 0) * ratio]
check(before.get("insets") == [0, 0, 0, 0] and len(after.get("insets", [])) == 4
      and all(abs(a - b) < 0.6 for a, b in zip(after["insets"], want)),
      f"the page passes the safe insets in canvas pixels (before {before.get('insets')}, after {after.get('insets')}, want {want})")
w, h = sa.get("canvas", [0, 0])
for name in ("settingsButton", "coins", "progress"):
    r = after.get(name)
    inside = bool(r) and r[0] >= want[0] - 0.5 and r[1] >= want[1] - 0.5 and r[0] + r[2] <= w - want[2] + 0.5 \
        and r[1] + r[3] <= h - want[3] + 0.5
    check(inside and r != before.get(name), f"with insets the {name} rect lies inside them ({before.get(name)} -> {r} on {w}x{h})")

# Recordings (tools/web/replays.mjs): saved in the page by a touch on "Save replay", replayed in
# the page and natively; a native window's replayed in the page; bad ones refused.
rp = results.get("replays")
if rp is not None:
    rec = rp.get("record", {})
    dl = rec.get("download") or {}
    check(dl.get("state") == "completed" and re.fullmatch(r"buzzcut-\d{8}-\d{6}\.rec", dl.get("name", "")) is not None
          and rec.get("touches", 0) >= 4 and rec.get("quit") is not None,
          f"a touch on Save replay downloads the game played with touches ({dl}, {rec.get('bytes')} bytes, "
          f"{rec.get('touches')} touch lines, quit at {rec.get('quit')})")
    check(rec.get("safeArea") and rec["safeArea"][-1].split()[2:] == ["12", "0", "0", "16"],
          f"the recording carries the screen's safe area in canvas pixels ({rec.get('safeArea')}, 6 and 8 CSS pixels at 2)")
    check(rec.get("printedRecordingMatches") is True and rec.get("ownDump") is True,
          "record=1 ends the run at the saved replay and prints the same recording and the page's dump there")
    pr = rp.get("pageReplay", {})
    check(pr.get("same") is True, f"the page's recording replays in the page (replay=) to the page's own dump, byte for byte ({pr})")
    dg = rp.get("dropGood", {})
    check(dg.get("same") is True, f"dropped on a playing page, it replays to the same dump, byte for byte ({dg})")
    dd, dh = rp.get("dropDamaged", {}), rp.get("dropHuge", {})
    check("cannot be played: line 2" in (dd.get("message") or "") and dd.get("playsOn") is True,
          f"a damaged file dropped on the page is refused with a message and the game plays on ({dd})")
    check("larger than 67108864 bytes" in (dh.get("message") or ""), f"a dropped file past 64 MiB is refused unread ({dh})")

    def parting(p):
        if not p:
            return "no probe"
        b, g = p.get("bytes"), p.get("game")
        say = lambda r: f"after {r['frames']} frames (frame {r['frame']}) in {', '.join(r['sections'])}" if r else "nowhere"
        return f"bytes first part {say(b)}; the game's state {say(g)}"
    pn = rp.get("pageNative", {})
    check(pn.get("same") is True, "the page's recording replays natively to the page's dump, byte for byte"
          + ("" if pn.get("same") else f" ({pn.get('error') or parting(pn.get('firstParting'))})"))
    wr = rp.get("windowReplay", {})
    check(wr.get("same") is True, "a native window's recording replays in the page to the native replay's dump, byte for byte"
          + ("" if wr.get("same") else f" ({wr.get('message') or parting(wr.get('firstParting'))})"))
    want = {"damaged.rec": "cannot be played: line 5", "huge.rec": "larger than 67108864 bytes", "missing.rec": "answered 404"}
    for name, words in want.items():
        r = (rp.get("refused") or {}).get(name, {})
        check(words in (r.get("message") or "") and r.get("dump") is False and not r.get("errors"),
              f"replay={name} is refused with a message and no dump ({r.get('message')!r})")

# Figures.
print("figures:")
total, total_gz = 0, 0
# What a start loads, then the icons, which only the installer and the worker's cache fetch.
for f in ("index.html", "buzzcut.js", "buzzcut.wasm", "buzzcut.data", "sw.js", "manifest.webmanifest", None,
          "icon-192.png", "icon-512.png"):
    if f is None:
        print(f"  {'page':20s} {total / 1024:9.1f} KiB   gzip -9 {total_gz / 1024:9.1f} KiB  ({total_gz / 1e6:.3f} MB; goal 1.5 MB)")
        continue
    raw = open(os.path.join(web, f), "rb").read()
    gz = len(gzip.compress(raw, 9))
    total, total_gz = total + len(raw), total_gz + gz
    print(f"  {f:20s} {len(raw) / 1024:9.1f} KiB   gzip -9 {gz / 1024:9.1f} KiB")
print(f"  {'with the icons':20s} {total / 1024:9.1f} KiB   gzip -9 {total_gz / 1024:9.1f} KiB  ({total_gz / 1e6:.3f} MB)")
print(f"  navigation to first frame: {play['firstFrameMs']:.0f} ms (playing page, headless chromium, swiftshader)")
print(f"  scripted page first frame: {results['scripted']['firstFrameMs']:.0f} ms")
raf = play["rafMs"]
if raf:
    print(f"  requestAnimationFrame interval while playing: median {median(raf):.2f} ms, p99 "
          f"{sorted(raf)[int(0.99 * (len(raf) - 1))]:.2f} ms over {len(raf)} frames")
sraf = results["scripted"].get("rafMs") or []
if sraf:
    print(f"  requestAnimationFrame interval in the scripted run ({results['scripted']['canvas'][0]}x{results['scripted']['canvas'][1]}): "
          f"median {median(sraf):.2f} ms, p99 {sorted(sraf)[int(0.99 * (len(sraf) - 1))]:.2f} ms over {len(sraf)} frames")
frames = results.get("frames", {})
native_window = ""
if os.path.exists(os.path.join(native_dir, "native-window.txt")):
    native_window = open(os.path.join(native_dir, "native-window.txt")).read()
fps = re.search(r"^window: .* fps=([0-9.]+)", native_window, re.M)
if frames.get("rafMs"):
    page_ms = median(frames["rafMs"])
    line = (f"  frame at {frames['canvas'][0]}x{frames['canvas'][1]}: page (requestAnimationFrame median) {page_ms:.2f} ms")
    if fps:
        native_ms = 1000.0 / float(fps.group(1))
        line += f", native offscreen window {native_ms:.2f} ms ({fps.group(1)} fps): {page_ms / native_ms:.2f}x (goal 1.3x)"
    print(line)
    if frames.get("stats"):
        print(f"  page frame work at 540x960: {frames['stats']}")
if native_window:
    print("  native window: " + native_window.strip().replace("\n", "; "))
if play.get("stats"):
    print(f"  page frame work (scene step + glFinish): {play['stats']}")
if results.get("stats"):
    print(f"  scripted page frame work: {results['stats']}")

if failures:
    print(f"{len(failures)} web check(s) failed")
    sys.exit(1)
print("web: all checks passed")
