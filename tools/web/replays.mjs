// The page's recordings and replays, driven over the DevTools protocol by drive.mjs:
// - a game played with real touches is saved through the settings' "Save replay", pressed by a
//   touch, and the download is caught; the page's own dump at that frame is kept beside it
//   (`record=1` ends the run there and prints it);
// - that file replays in the page (`replay=`) and when dropped on a playing page, to the same
//   dump, byte for byte;
// - a recording made by the native window replays in the page (its dump is held against the
//   native replay's by check.py);
// - damaged, huge and missing recordings are refused with a message, the page going on;
// - where a page dump and a native one part, the first frame at which they do is found by
//   replaying both cut short (`frames=`), halving the range each time.
// Everything is written into OUTDIR/replays for check.py.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const DUMP = 'BUZZCUT_DUMP ';
const RECORDING = 'BUZZCUT_RECORDING ';

// The native dump file's text with its indentation taken out: the page's one-line form of the
// same document (whitespace outside strings is all that differs).
export function compact(text) {
  let out = '', inString = false;
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (inString) {
      out += c;
      if (c === '\\') out += text[++i];
      else if (c === '"') inString = false;
    } else if (c === '"') {
      inString = true;
      out += c;
    } else if (c !== ' ' && c !== '\n' && c !== '\r' && c !== '\t') {
      out += c;
    }
  }
  return out;
}

export async function replayChecks(t) {
  const { send, evaluate, waitFor, pause, sleep, url, outDir, lines, setPhase, native, siteDir, log } = t;
  const dir = join(outDir, 'replays');
  mkdirSync(dir, { recursive: true });
  const downloads = join(siteDir, 'downloads');
  mkdirSync(downloads, { recursive: true });
  const results = {};
  const touch = (type, points) => send('Input.dispatchTouchEvent', { type, touchPoints: points });
  const tap = async (x, y, hold = 120) => {
    await touch('touchStart', [{ x, y, id: 1 }]);
    await pause(hold);
    await touch('touchEnd', []);
    await pause(150);
  };
  const lineOf = (prefix) => lines().find((l) => l.startsWith(prefix));

  // A page run that ends by itself (a replay): its dump line, or what it said instead.
  async function pageReplay(name, query, seconds = 600) {
    lines().length = 0;
    setPhase(name);
    await send('Page.navigate', { url: `${url}/index.html?${new URLSearchParams(query)}` });
    await waitFor('window.buzzcutDone === true || window.buzzcutMessage !== undefined', seconds, `the ${name} replay`);
    await sleep(200);
    const line = lineOf(DUMP);
    return { dump: line ? line.slice(DUMP.length) : null, message: await evaluate('window.buzzcutMessage || null') };
  }

  // Where a page replay and the native replay of the same file first part: the fewest frames
  // after which their dumps differ (the dump after N frames shows frame N - 1), byte for byte,
  // and apart from what only tells of the machine (the network's reachability); with the
  // sections that differ there.
  async function firstParting(name, served, file, total) {
    const probes = new Map();
    const probe = async (n) => {
      if (probes.has(n)) return probes.get(n);
      const out = join(dir, `${name}-native-${n}.json`);
      execFileSync(native, ['--replay', file, '--frames', String(n), '--dump', out], { stdio: ['ignore', 'ignore', 'pipe'] });
      const nativeText = compact(readFileSync(out, 'utf8'));
      const page = await pageReplay(`${name}-probe-${n}`, { replay: served, frames: String(n), 'pixel-ratio': '0.25' });
      writeFileSync(join(dir, `${name}-page-${n}.json`), page.dump || '');
      const sections = page.dump ? differingSections(JSON.parse(page.dump), JSON.parse(nativeText)) : ['(no page dump)'];
      const r = { bytes: page.dump !== nativeText, sections };
      probes.set(n, r);
      return r;
    };
    const machineOnly = (r) => r.sections.every((k) => k === 'analytics.connection');
    const search = async (differs) => {
      let lo = 0, hi = total;  // the same after lo frames (none at all: the same), different after hi
      if (!differs(await probe(hi))) return null;
      while (hi - lo > 1) {
        const mid = Math.floor((lo + hi) / 2);
        if (differs(await probe(mid))) hi = mid; else lo = mid;
      }
      return { frames: hi, frame: hi - 1, sections: (await probe(hi)).sections };
    };
    return { bytes: await search((r) => r.bytes), game: await search((r) => r.bytes && !machineOnly(r)) };
  }

  // The places two dumps differ, a level down ("saws", "analytics.connection").
  function differingSections(a, b) {
    const out = [];
    for (const k of new Set([...Object.keys(a), ...Object.keys(b)])) {
      if (JSON.stringify(a[k]) === JSON.stringify(b[k])) continue;
      if (a[k] && b[k] && typeof a[k] === 'object' && !Array.isArray(a[k])) {
        for (const j of new Set([...Object.keys(a[k]), ...Object.keys(b[k])]))
          if (JSON.stringify(a[k][j]) !== JSON.stringify(b[k][j])) out.push(`${k}.${j}`);
      } else {
        out.push(k);
      }
    }
    return out;
  }

  // 1. Played with real touches, saved with a touch on "Save replay".
  const guids = new Map();
  t.onEvent((m) => {
    if (m.method === 'Browser.downloadWillBegin') guids.set(m.params.guid, { name: m.params.suggestedFilename, state: 'begun' });
    if (m.method === 'Browser.downloadProgress' && guids.has(m.params.guid)) guids.get(m.params.guid).state = m.params.state;
  });
  await send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
  lines().length = 0;
  setPhase('record');
  await send('Page.navigate', { url: `${url}/index.html?record=1&seed=20261225` });
  await waitFor('window.buzzcutFirstFrameMs !== undefined', 120, 'the recording page\'s first frame');
  // A screen with a small notch at the top left (CSS pixels): the recording carries the insets,
  // and the corner controls stay under the touches below.
  await evaluate(`(() => { const s = document.documentElement.style;
      s.setProperty('--safe-left', '6px'); s.setProperty('--safe-top', '8px'); return true; })()`);
  await pause(300);
  // The start screen's tap, a run towards the saw on the left and a lift (a throw), in CSS pixels
  // of the 540x960 screen.
  await tap(270, 480);
  await touch('touchStart', [{ x: 270, y: 700, id: 1 }]);
  await pause(80);
  for (const [x, y] of [[250, 700], [230, 705], [210, 712]]) {
    await touch('touchMove', [{ x, y, id: 1 }]);
    await pause(80);
  }
  await pause(400);
  await touch('touchEnd', []);
  await pause(300);
  // The cog, then "Save replay" in the panel it opens. The end of a level closes the panel (the
  // bots may cut the player at any moment of the real clock): then it is opened again.
  const panelOpen = async () => {
    await evaluate('Module._buzzcut_print_dump(), true');
    await sleep(200);
    const shown = lines().filter((l) => l.startsWith(DUMP)).pop();
    return shown ? JSON.parse(shown.slice(DUMP.length)).shell.settings : false;
  };
  for (let attempt = 0; attempt < 4 && !(await evaluate('window.buzzcutDone === true')); ++attempt) {
    if (!(await panelOpen())) {
      await tap(60, 68);
      await pause(400);
    }
    lines().length = 0;  // the dump that counts is the one printed at the end
    await tap(162, 388);
    await pause(600);
  }
  try {
    await waitFor('window.buzzcutDone === true', 60, 'the recording page to end at the saved replay');
  } catch (e) {
    // What the page shows and holds, for the failure's reader.
    const shot = await send('Page.captureScreenshot', { format: 'png' });
    writeFileSync(join(dir, 'record-timeout.png'), Buffer.from(shot.data, 'base64'));
    await evaluate('Module._buzzcut_print_dump(), true');
    await sleep(300);
    writeFileSync(join(dir, 'record-timeout.json'), (lineOf(DUMP) || '').slice(DUMP.length));
    writeFileSync(join(dir, 'record-timeout.console.txt'), lines().filter((l) => !l.startsWith(DUMP)).join('\n'));
    throw e;
  }
  for (const until = Date.now() + 30000; Date.now() < until && ![...guids.values()].some((g) => g.state === 'completed');) await sleep(100);
  const saved = [...guids.values()].find((g) => g.state === 'completed');
  const ownDump = (lineOf(DUMP) || '').slice(DUMP.length);
  const printed = lineOf(RECORDING);
  results.record = {
    download: saved || null, downloads: [...guids.values()],
    savedByPage: await evaluate('window.buzzcutReplaysSaved || []'),
    ownDump: ownDump.length > 0,
    printedRecordingMatches: null,
  };
  writeFileSync(join(dir, 'page-own.json'), ownDump);
  if (saved && existsSync(join(downloads, saved.name))) {
    const bytes = readFileSync(join(downloads, saved.name), 'utf8');
    writeFileSync(join(dir, 'page.rec'), bytes);
    results.record.bytes = bytes.length;
    results.record.printedRecordingMatches = printed ? JSON.parse(printed.slice(RECORDING.length)) === bytes : false;
    results.record.quit = (bytes.match(/^(\d+) quit$/m) || [])[1] || null;
    results.record.touches = (bytes.match(/^\d+ (down|up|move) /mg) || []).length;
    results.record.safeArea = (bytes.match(/^\d+ safe-area .*$/mg) || []);

    // 2. The page's recording replayed in the page, from the server and dropped on a playing page.
    const again = await pageReplay('page-replay', { replay: `downloads/${saved.name}`, 'pixel-ratio': '0.5' });
    writeFileSync(join(dir, 'page-replay.json'), again.dump || '');
    results.pageReplay = { message: again.message, same: again.dump === ownDump };
    lines().length = 0;
    setPhase('drop');
    await send('Page.navigate', { url: `${url}/index.html?seed=20261226&pixel-ratio=0.5` });
    await waitFor('window.buzzcutFirstFrameMs !== undefined', 120, 'the drop page\'s first frame');
    const drop = (name, body) => evaluate(`(async () => {
        const t = new DataTransfer();
        t.items.add(new File([${body}], ${JSON.stringify(name)}));
        window.dispatchEvent(new DragEvent('drop', { dataTransfer: t, cancelable: true }));
        return true; })()`);
    // A damaged file first: refused with a message, and the game plays on.
    await drop('broken.rec', JSON.stringify('seed 1\n12 down 10\n'));
    await sleep(500);
    const framesBefore = await evaluate('window.buzzcutRafCount');
    await pause(300, 10);
    results.dropDamaged = { message: await evaluate('window.buzzcutMessage || null'),
      playsOn: (await evaluate('window.buzzcutRafCount')) > framesBefore && !(await evaluate('window.buzzcutDone === true')) };
    // A file larger than a replay may be: refused unread.
    await drop('huge.rec', 'new Uint8Array(64 * 1024 * 1024 + 1)');
    await sleep(500);
    results.dropHuge = { message: await evaluate('window.buzzcutMessage || null') };
    // The page's own recording: its replay takes the page over and ends with the page's dump.
    lines().length = 0;
    await drop(saved.name, JSON.stringify(bytes));
    await waitFor('window.buzzcutDone === true', 600, 'the dropped replay');
    await sleep(200);
    const dropped = (lineOf(DUMP) || '').slice(DUMP.length);
    writeFileSync(join(dir, 'page-dropped.json'), dropped);
    results.dropGood = { same: dropped === ownDump, length: dropped.length };

    // 3. The page's recording replayed natively: check.py holds the two dumps; where they part.
    const nativeDump = join(dir, 'page-native.json');
    try {
      execFileSync(native, ['--replay', join(dir, 'page.rec'), '--dump', nativeDump], { stdio: ['ignore', 'ignore', 'pipe'] });
      results.pageNative = { same: compact(readFileSync(nativeDump, 'utf8')) === ownDump };
    } catch (e) {
      results.pageNative = { error: String(e.stderr || e) };
    }
    const quit = Number(results.record.quit || 0);
    if (results.pageNative.same === false) {
      results.pageNative.firstParting = await firstParting('page', `downloads/${saved.name}`, join(dir, 'page.rec'), quit);
    }
  }

  // 4. A native window's recording (tools/web/test made it under a virtual X server) in the page.
  const windowRec = join(siteDir, 'window.rec');
  if (existsSync(windowRec)) {
    const w = await pageReplay('window-replay', { replay: 'window.rec', 'pixel-ratio': '0.5' });
    writeFileSync(join(dir, 'window-page.json'), w.dump || '');
    const nativeReplay = join(t.nativeDir, 'window-replay.json');
    results.windowReplay = { message: w.message, same: w.dump === compact(readFileSync(nativeReplay, 'utf8')) };
    if (!results.windowReplay.same && w.dump) {
      const total = Number((readFileSync(windowRec, 'utf8').match(/^(\d+) quit$/m) || [])[1] || 0);
      results.windowReplay.firstParting = await firstParting('window', 'window.rec', windowRec, total);
    }
  }

  // 5. Refused: a damaged recording, one past the limit, one that is not there. No dump, a message.
  results.refused = {};
  for (const name of ['damaged.rec', 'huge.rec', 'missing.rec']) {
    const r = await pageReplay(`refused-${name}`, { replay: name }, 120);
    results.refused[name] = { message: r.message, dump: r.dump !== null,
      errors: lines().filter((l) => l.startsWith('EXCEPTION') || /abort/i.test(l)) };
  }
  log(`replays: ${JSON.stringify({ record: results.record?.download, pageReplay: results.pageReplay?.same, pageNative: results.pageNative, window: results.windowReplay })}`);
  writeFileSync(join(dir, 'results.json'), JSON.stringify(results, null, 1));
  return results;
}
