// Drives the web build in headless Chromium over the DevTools protocol and writes what it saw
// into a folder for tools/web/check.py to judge:
//   node --experimental-websocket tools/web/drive.mjs URL OUTDIR TAP_SCRIPT SAVE_FILE SAVE_NAME
// URL serves build-web/; TAP_SCRIPT is an input script (the headless game's format); SAVE_FILE
// is a save made natively that is placed in the page's storage before the reload checks.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { consoleText, openBrowser } from './devtools.mjs';
import { replayChecks } from './replays.mjs';

const [url, outDir, scriptFile, saveFile, saveName] = process.argv.slice(2);
const tapScript = readFileSync(scriptFile, 'utf8');
const log = (...a) => console.error('web test:', ...a);

const { send, listeners, cleanup } = await openBrowser({
  profilePrefix: 'buzzcut-chromium-',
  extraArgs: ['--hide-scrollbars', '--autoplay-policy=user-gesture-required'],
});
const evaluate = async (expression, userGesture = false) => {
  const r = await send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true, userGesture });
  if (r.exceptionDetails) throw new Error('page: ' + JSON.stringify(r.exceptionDetails));
  return r.result.value;
};

let consoleLines = [];
// Every line of every phase, for the check of the engine's own error and warning lines.
const allLines = [];
let phase = 'start';
listeners.push((m) => {
  const text = consoleText(m);
  if (text === null) return;
  consoleLines.push(text);
  if (!text.startsWith('BUZZCUT_DUMP ') && !text.startsWith('BUZZCUT_RECORDING ')) allLines.push({ phase, text });
});
await send('Runtime.enable');
await send('Page.enable');
// A phone: 540x960 CSS pixels at a pixel ratio of 2, with touch. The canvas is then 1080x1920
// pixels, the screen a headless run assumes, so the same script taps the same places.
await send('Emulation.setDeviceMetricsOverride', { width: 540, height: 960, deviceScaleFactor: 2, mobile: true });
await send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
// A phone's motor that writes down what it was asked for, in place before the page's scripts.
await send('Page.addScriptToEvaluateOnNewDocument', { source: `
  window.buzzcutPulses = [];
  Object.defineProperty(Navigator.prototype, 'vibrate', { configurable: true, writable: true,
    value: function (pattern) { window.buzzcutPulses.push(pattern); return true; } });` });

async function waitFor(expr, seconds, what) {
  const until = Date.now() + seconds * 1000;
  while (Date.now() < until) {
    if (await evaluate(expr).catch(() => false)) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}; console:\n` + consoleLines.slice(-30).join('\n'));
}

// Opens the page with these options and waits for the scripted run's dump line.
async function scriptedRun(name, query, seconds = 240) {
  consoleLines = [];
  phase = name;
  const started = Date.now();
  await send('Page.navigate', { url: `${url}/index.html?${new URLSearchParams(query)}` });
  await waitFor('window.buzzcutDone === true', seconds, `the ${name} run's end`);
  const line = consoleLines.find((l) => l.startsWith('BUZZCUT_DUMP '));
  if (!line) throw new Error(`${name}: no dump line; console:\n` + consoleLines.slice(-30).join('\n'));
  const dump = JSON.parse(line.slice('BUZZCUT_DUMP '.length));
  const timing = await evaluate(`({ firstFrameMs: window.buzzcutFirstFrameMs,
      rafMs: window.buzzcutFrames.slice(), saved: window.buzzcutSaved || 0, pulses: window.buzzcutPulses || null,
      canvas: [document.getElementById('canvas').width, document.getElementById('canvas').height],
      transfer: performance.getEntriesByType('resource').map(e => ({ name: e.name.split('/').pop().split('?')[0], bytes: e.transferSize, ms: e.duration })) })`);
  writeFileSync(join(outDir, `${name}.json`), JSON.stringify(dump));
  writeFileSync(join(outDir, `${name}.console.txt`), consoleLines.filter((l) => !l.startsWith('BUZZCUT_DUMP ')).join('\n'));
  log(`${name}: ${dump.frame + 1} frames in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  return { dump, timing };
}

async function screenshot(name) {
  const shot = await send('Page.captureScreenshot', { format: 'png' });
  writeFileSync(join(outDir, `${name}.png`), Buffer.from(shot.data, 'base64'));
}

const frames = Number(process.env.BUZZCUT_WEB_FRAMES || 300);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Waits at least this long and at least a few animation frames, so that input sent before and
// after lands in different game frames however slowly the machine draws.
async function pause(ms, frameCount = 3) {
  const start = await evaluate('window.buzzcutRafCount || 0').catch(() => 0);
  await sleep(ms);
  const until = Date.now() + 30000;
  while (Date.now() < until && (await evaluate('window.buzzcutRafCount || 0').catch(() => start + frameCount)) < start + frameCount) await sleep(50);
}
const results = {};
try {
  // 1. The scripted tap-and-throw run, to hold against the native run of the same script.
  // Drawn at one canvas pixel per CSS pixel (540x960): swiftshader draws on the CPU, and the
  // dump, which is what is compared, does not depend on it.
  const tap = await scriptedRun('scripted', { frames, input: tapScript, stats: '1', 'pixel-ratio': '1' }, 600);
  await screenshot('scripted');
  results.scripted = tap.timing;
  results.stats = consoleLines.find((l) => l.startsWith('render: ')) || null;
  // A longer run of the same script, to see where the browser's maths drifts from the native.
  const longFrames = Number(process.env.BUZZCUT_WEB_LONG_FRAMES || 0);
  // Drawn at a quarter of the pixels per side: only the dump matters, and swiftshader is slow.
  if (longFrames > 0) await scriptedRun('long', { frames: longFrames, input: tapScript, 'pixel-ratio': '0.5' }, 600);

  // Optional: the same script cut short at these frames, to find where the state first drifts.
  for (const n of (process.env.BUZZCUT_WEB_PROBE || '').split(',').filter(Boolean)) {
    await scriptedRun(`probe-${n}`, { frames: n, input: tapScript, 'pixel-ratio': '0.5' });
  }

  // 2. Progress survives a reload: a save with coins is put in the page's storage, the game
  //    reads it, a scripted pause makes the game save (and the page copy it to IndexedDB), and
  //    a fresh load reads back what the game wrote.
  const save = readFileSync(saveFile);
  await evaluate(`new Promise((resolve, reject) => {
      const fs = Module.FS || window.FS;
      fs.writeFile('/save/${saveName}', new Uint8Array([${Array.from(save).join(',')}]));
      fs.syncfs(false, (err) => err ? reject(String(err)) : resolve(true));
    })`);
  const saving = await scriptedRun('saving', { frames: 60, input: '10 down 540 960\n11 up\n40 pause\n41 resume\n' });
  results.saving = { saved: saving.timing.saved };
  const reload = await scriptedRun('reloaded', { frames: 5, input: '# nothing\n' });
  results.reloaded = { saved: reload.timing.saved };

  // 2b. Vibration: a script in which the player's saw cuts bots, with the game's vibration switch
  //     on (the default), and then off in the preferences, as the settings panel leaves them:
  //     pulses, and then none at all. The file goes again afterwards.
  const cutScript = readFileSync(process.env.BUZZCUT_WEB_CUT_SCRIPT, 'utf8');
  const buzzing = await scriptedRun('vibration-on', { frames: 200, input: cutScript, 'pixel-ratio': '0.5' }, 600);
  results.vibrationOn = { pulses: buzzing.timing.pulses, events: buzzing.dump.events };
  const storeFile = (name, text) => evaluate(`new Promise((resolve, reject) => {
      const fs = Module.FS || window.FS;
      if (${JSON.stringify(text)} === null) { try { fs.unlink('/save/${name}'); } catch (e) {} }
      else fs.writeFile('/save/${name}', ${JSON.stringify(text)});
      fs.syncfs(false, (err) => err ? reject(String(err)) : resolve(true));
    })`);
  await storeFile('preferences.json', '{"VibratorActive": 0}\n');
  const quiet = await scriptedRun('vibration-off', { frames: 200, input: cutScript, 'pixel-ratio': '0.5' }, 600);
  results.vibrationOff = { pulses: quiet.timing.pulses, events: quiet.dump.events };
  await storeFile('preferences.json', null);

  // 2c. Recordings: saved in the page by touch, replayed in the page and natively; a native
  //     window's replayed in the page; bad ones refused (tools/web/replays.mjs).
  if (process.env.BUZZCUT_WEB_SITE) {
    results.replays = await replayChecks({ send, evaluate, waitFor, pause, sleep, url, outDir, log,
      lines: () => consoleLines, setPhase: (p) => { phase = p; }, onEvent: (f) => listeners.push(f),
      native: process.env.BUZZCUT_WEB_NATIVE, nativeDir: process.env.BUZZCUT_WEB_NATIVE_DIR, siteDir: process.env.BUZZCUT_WEB_SITE });
  }

  // 3. Play as a player would: no script, the real clock; frame times from the page.
  consoleLines = [];
  phase = 'play';
  const t0 = Date.now();
  await send('Page.navigate', { url: `${url}/index.html?stats=1&seed=20261222` });
  await waitFor('window.buzzcutFirstFrameMs !== undefined', 120, 'the first frame');
  results.play = { firstFrameMs: await evaluate('window.buzzcutFirstFrameMs'), wallMs: Date.now() - t0 };
  await pause(500);
  results.play.canvas = await evaluate("[document.getElementById('canvas').width, document.getElementById('canvas').height]");
  await evaluate('window.buzzcutFrames.length = 0, true');
  await new Promise((r) => setTimeout(r, 5000));
  results.play.rafMs = await evaluate('window.buzzcutFrames.slice()');
  await evaluate('Module._buzzcut_print_stats(), true');
  await new Promise((r) => setTimeout(r, 200));
  results.play.stats = consoleLines.find((l) => l.startsWith('render: ')) || null;
  await screenshot('play');
  // The back gesture reaches the game as its back key: the first opens the exit dialog, the
  // second closes it, and the page stays.
  // Chromium skips, on the way back, a history entry its page made without the player touching
  // it since; a player who taps between the two backs is what is shown here (userGesture).
  // What the history held and whether the page heard each back, for a failure's message.
  await evaluate(`window.buzzcutPops = 0, addEventListener('popstate', () => window.buzzcutPops++), true`);
  const historyNow = () => evaluate('({ length: history.length, pops: window.buzzcutPops, state: history.state })').catch(() => null);
  results.play.historyBeforeBack = await historyNow();
  const shellAfterBack = async () => {
    await evaluate('history.back(), true', true);
    await pause(1000);
    consoleLines = consoleLines.filter((l) => !l.startsWith('BUZZCUT_DUMP '));
    await evaluate('Module._buzzcut_print_dump(), true');
    await new Promise((r) => setTimeout(r, 200));
    const line = consoleLines.find((l) => l.startsWith('BUZZCUT_DUMP '));
    return line ? JSON.parse(line.slice('BUZZCUT_DUMP '.length)).shell : null;
  };
  const dumpNow = async () => {
    consoleLines = consoleLines.filter((l) => !l.startsWith('BUZZCUT_DUMP '));
    await evaluate('Module._buzzcut_print_dump(), true');
    await new Promise((r) => setTimeout(r, 200));
    const line = consoleLines.find((l) => l.startsWith('BUZZCUT_DUMP '));
    return line ? JSON.parse(line.slice('BUZZCUT_DUMP '.length)) : null;
  };
  const audioBefore = await evaluate('(Module.SDL2 && Module.SDL2.audioContext) ? Module.SDL2.audioContext.state : "none"');
  // Escape is the back key on a desktop: it opens the exit dialog and closes it again.
  const key = async (type) => send('Input.dispatchKeyEvent', { type, key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27, nativeVirtualKeyCode: 27 });
  const escape = async () => { await key('rawKeyDown'); await pause(200); await key('keyUp'); await pause(1000); return (await dumpNow())?.shell; };
  results.play.shellAfterEscape = await escape();
  results.play.shellAfterSecondEscape = await escape();
  // The back gesture, still on the start screen: with no level running, nothing but the back
  // key opens or closes the dialog (the end of a level also closes it, and a player in a level
  // can be cut at any moment of the real clock).
  results.play.shellAfterFirstBack = await shellAfterBack();
  await screenshot('back');
  results.play.shellAfterSecondBack = await shellAfterBack();
  results.play.historyAfterBacks = await historyNow();
  results.play.url = await evaluate('location.href');
  results.play.expectedUrl = `${url}/index.html?stats=1&seed=20261222`;
  // A finger on the start screen starts the level; a second finger while the first is down
  // reaches the game as a finger of its own.
  const touch = (type, points) => send('Input.dispatchTouchEvent', { type, touchPoints: points });
  // Quickly, while the player is surely still alive: tap, then hold and push the stick.
  await touch('touchStart', [{ x: 270, y: 480, id: 1 }]);
  await pause(100);
  await touch('touchEnd', []);
  await pause(100);
  results.play.audioBefore = audioBefore;
  results.play.audioAfterTap = await evaluate('(Module.SDL2 && Module.SDL2.audioContext) ? Module.SDL2.audioContext.state : "none"');
  await touch('touchStart', [{ x: 270, y: 700, id: 1 }]);
  await pause(100);
  await touch('touchMove', [{ x: 300, y: 730, id: 1 }]);
  await pause(100);
  await touch('touchMove', [{ x: 330, y: 760, id: 1 }]);
  await pause(100);
  const held = await dumpNow();
  results.play.touchStartedLevel = held && held.events.some((e) => e.name === 'LevelStarted');
  results.play.joystickWhileHeld = held && held.joystick;
  results.play.playerWhileHeld = held && held.player && held.player.state;
  // A second finger down and up while the first holds the stick.
  await touch('touchStart', [{ x: 330, y: 760, id: 1 }, { x: 100, y: 200, id: 2 }]);
  await pause(600);
  await touch('touchEnd', [{ x: 330, y: 760, id: 1 }]);
  await pause(600);
  const second = await dumpNow();
  results.play.joystickAfterSecondFinger = second && second.joystick;
  await touch('touchEnd', []);
  await pause(600);
  // A hidden tab: the game pauses (and saves, as on a phone going to the background); shown
  // again, it goes on.
  const setHidden = (h) => evaluate(`Object.defineProperty(document, 'hidden', { value: ${h}, configurable: true }),
      document.dispatchEvent(new Event('visibilitychange')), true`);
  const savedBefore = await evaluate('window.buzzcutSaved || 0');
  await setHidden(true);
  await pause(500);
  const hidden1 = await dumpNow();
  await pause(1500);
  const hidden2 = await dumpNow();
  await setHidden(false);
  await pause(1500);
  const shown = await dumpNow();
  results.play.hidden = { savedBefore, savedAfter: await evaluate('window.buzzcutSaved || 0'),
    times: [hidden1 && hidden1.time, hidden2 && hidden2.time, shown && shown.time] };
  // The exit dialog's Exit button quits the game, and the page is left for the one before it.
  // On a page of its own (another seed, so another address), at its start screen, for the
  // reason given at the back gestures above.
  results.play.exitUrl = `${url}/index.html?stats=1&seed=20261223`;
  phase = 'exit';
  await send('Page.navigate', { url: results.play.exitUrl });
  await waitFor('window.buzzcutFirstFrameMs !== undefined', 120, 'the exit page\'s first frame');
  await pause(500);
  await evaluate('history.back(), true', true);
  await pause(1500);
  results.play.exitDialogBeforeExit = (await dumpNow())?.shell;
  const playConsole = consoleLines.slice();
  await touch('touchStart', [{ x: 185, y: 508, id: 1 }]);
  await pause(400);
  await touch('touchEnd', []);
  // The page goes once the game has saved and quit, which a busy machine takes longer to do:
  // wait for the address to change (while the page is being left, evaluating may fail).
  let after = results.play.exitUrl;
  for (const until = Date.now() + 15000; Date.now() < until && after === results.play.exitUrl;) {
    await sleep(100);  // not pause: a game that has quit draws no more frames to wait for
    after = await evaluate('location.href').catch(() => after);
  }
  results.play.urlAfterExit = after;
  if (after === results.play.exitUrl)  // still here: what the page shows says why
    results.play.pageTextAfterExit = await evaluate('document.body.innerText.slice(0, 200)').catch(() => null);
  consoleLines = playConsole;
  results.play.console = consoleLines.filter((l) => !l.startsWith('render: ') && !l.startsWith('BUZZCUT_DUMP '));

  // 4. The app: the worker is in charge of the page, the manifest is read without errors and
  //    nothing keeps the page from being installed.
  consoleLines = [];
  phase = 'app';
  await send('Page.navigate', { url: `${url}/index.html?seed=20261224` });
  await waitFor('window.buzzcutFirstFrameMs !== undefined', 120, 'the app page\'s first frame');
  await waitFor('navigator.serviceWorker.controller !== null', 60, 'the service worker to take the page');
  const manifest = await send('Page.getAppManifest');
  results.app = { manifestUrl: manifest.url, manifestErrors: manifest.errors,
    manifest: manifest.data ? JSON.parse(manifest.data) : null,
    installabilityErrors: (await send('Page.getInstallabilityErrors')).installabilityErrors,
    worker: await evaluate('navigator.serviceWorker.controller.scriptURL'),
    caches: await evaluate('caches.keys()') };

  // 5. Safe areas: insets as a phone with a notch and rounded corners has them (CSS pixels, set
  //    on the custom properties the page reads) move the corner controls inside them.
  const dumpSafeArea = async () => (await dumpNow())?.safeArea;
  await pause(300);
  results.safeArea = { before: await dumpSafeArea(), css: { left: 30, right: 24, top: 48, bottom: 34 } };
  await evaluate(`(() => { const s = document.documentElement.style;
      s.setProperty('--safe-left', '30px'); s.setProperty('--safe-right', '24px');
      s.setProperty('--safe-top', '48px'); s.setProperty('--safe-bottom', '34px'); return true; })()`);
  await pause(500);
  results.safeArea.after = await dumpSafeArea();
  results.safeArea.canvas = await evaluate("[document.getElementById('canvas').width, document.getElementById('canvas').height]");
  results.safeArea.ratio = await evaluate("document.getElementById('canvas').width / document.getElementById('canvas').clientWidth");
  await screenshot('insets');

  // 6. Frame times at 540x960 (one canvas pixel per CSS pixel), to hold against the native
  //    window's at the same size.
  consoleLines = [];
  phase = 'frames';
  await send('Page.navigate', { url: `${url}/index.html?stats=1&seed=20261222&pixel-ratio=1` });
  await waitFor('window.buzzcutFirstFrameMs !== undefined', 120, 'the 540x960 page\'s first frame');
  await pause(1000);
  await evaluate('window.buzzcutFrames.length = 0, true');
  await sleep(5000);
  results.frames = { rafMs: await evaluate('window.buzzcutFrames.slice()'),
    canvas: await evaluate("[document.getElementById('canvas').width, document.getElementById('canvas').height]") };
  await evaluate('Module._buzzcut_print_stats(), true');
  await sleep(200);
  results.frames.stats = consoleLines.find((l) => l.startsWith('render: ')) || null;

  // 7. Offline: the network is off and the server is gone; a fresh load starts from what the
  //    worker kept and plays the tap-and-throw script.
  await send('Network.enable');
  await send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  const serverPid = Number(process.env.BUZZCUT_WEB_SERVER_PID || 0);
  if (serverPid) { try { process.kill(serverPid, 'SIGTERM'); } catch {} }
  results.offline = { serverStopped: serverPid > 0 };
  for (let i = 0; i < 50 && serverPid; ++i) {  // until the server no longer answers
    const up = await fetch(`${url}/index.html`).then(() => true, () => false);
    if (!up) break;
    await sleep(100);
  }
  results.offline.serverAnswers = await fetch(`${url}/index.html`).then(() => true, () => false);
  const off = await scriptedRun('offline', { frames, input: tapScript, 'pixel-ratio': '0.5' }, 600);
  results.offline.events = off.dump.events.map((e) => e.name);
  results.offline.controlled = await evaluate('navigator.serviceWorker.controller !== null');
  results.offline.fromWorker = await evaluate(`performance.getEntriesByType('resource').concat(performance.getEntriesByType('navigation'))
      .map(e => ({ name: e.name.split('/').pop(), worker: e.workerStart > 0 }))`);
} catch (e) {
  log(String(e.stack || e));
  results.lines = allLines;
  writeFileSync(join(outDir, 'results.json'), JSON.stringify(results, null, 1));
  cleanup();
  process.exit(1);
}
results.lines = allLines;
writeFileSync(join(outDir, 'results.json'), JSON.stringify(results, null, 1));
cleanup();
process.exit(0);
