// Plays a list of fixed-step runs in the page in headless Chromium and writes what each printed
// (its state dump, and its simulation trace when asked for) for tools/web/lockstep.py to hold
// against the native runs of the same runs:
//   node --experimental-websocket tools/web/lockstep.mjs URL OUTDIR JOBS_JSON
// JOBS_JSON is a file holding [{"name": ..., "query": {URL options}}, ...]; OUTDIR gets
// NAME.json (the dump) and, for a run with trace=1, NAME.trace (one line per frame).
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [url, outDir, jobsFile] = process.argv.slice(2);
const jobs = JSON.parse(readFileSync(jobsFile, 'utf8'));
const profile = mkdtempSync(join(tmpdir(), 'buzzcut-lockstep-'));
const log = (...a) => console.error('lockstep:', ...a);

const browser = spawn(process.env.CHROMIUM || 'chromium', [
  '--headless=new', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--no-sandbox', '--no-first-run', '--no-default-browser-check', '--disable-extensions',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
  '--remote-debugging-address=127.0.0.1', '--remote-debugging-port=0', `--user-data-dir=${profile}`,
  '--window-size=540,960', 'about:blank',
], { stdio: ['ignore', 'ignore', 'pipe'] });
let browserLog = '';
const endpoint = await new Promise((resolve, reject) => {
  const timer = setTimeout(() => reject(new Error('chromium did not start:\n' + browserLog)), 30000);
  browser.stderr.on('data', (d) => {
    browserLog += d;
    const m = /DevTools listening on (ws:\/\/\S+)/.exec(browserLog);
    if (m) { clearTimeout(timer); resolve(m[1]); }
  });
  browser.on('exit', (c) => reject(new Error(`chromium exited (${c}):\n` + browserLog)));
});
function cleanup() {
  try { browser.kill('SIGKILL'); } catch {}
  try { rmSync(profile, { recursive: true, force: true }); } catch {}
}
process.on('exit', cleanup);

const port = new URL(endpoint).port;
const page = (await (await fetch(`http://127.0.0.1:${port}/json/list`)).json()).find((t) => t.type === 'page');
const ws = new WebSocket(page.webSocketDebuggerUrl);
await new Promise((r, j) => { ws.onopen = r; ws.onerror = j; });
let nextId = 1;
const pending = new Map();
let lines = [];
ws.onmessage = (m) => {
  const msg = JSON.parse(m.data);
  if (msg.id && pending.has(msg.id)) {
    const { resolve, reject } = pending.get(msg.id);
    pending.delete(msg.id);
    if (msg.error) reject(new Error(JSON.stringify(msg.error))); else resolve(msg.result);
  } else if (msg.method === 'Runtime.consoleAPICalled') {
    lines.push(msg.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' '));
  } else if (msg.method === 'Runtime.exceptionThrown') {
    lines.push('EXCEPTION ' + JSON.stringify(msg.params.exceptionDetails.exception?.description || msg.params.exceptionDetails.text));
  }
};
const send = (method, params = {}) => new Promise((resolve, reject) => {
  const id = nextId++;
  pending.set(id, { resolve, reject });
  ws.send(JSON.stringify({ id, method, params }));
});
const done = async () => {
  const r = await send('Runtime.evaluate', { expression: 'window.buzzcutDone === true', returnByValue: true });
  return r.result && r.result.value === true;
};
await send('Runtime.enable');
await send('Page.enable');
await send('Emulation.setDeviceMetricsOverride', { width: 540, height: 960, deviceScaleFactor: 1, mobile: true });

try {
  for (const job of jobs) {
    lines = [];
    const started = Date.now();
    // A fresh storage for every run, as a native run has a fresh data directory: the last page
    // is left first, so that nothing it still writes lands in the next run's storage.
    await send('Page.navigate', { url: 'about:blank' });
    await new Promise((r) => setTimeout(r, 200));
    await send('Storage.clearDataForOrigin', { origin: url, storageTypes: 'all' });
    await send('Page.navigate', { url: `${url}/index.html?${new URLSearchParams(job.query)}` });
    const until = Date.now() + (job.seconds || 900) * 1000;
    while (!(await done().catch(() => false))) {
      if (Date.now() > until) throw new Error(`${job.name}: no end in ${job.seconds || 900} s; console:\n` + lines.slice(-20).join('\n'));
      await new Promise((r) => setTimeout(r, 200));
    }
    const dump = lines.find((l) => l.startsWith('BUZZCUT_DUMP '));
    if (!dump) throw new Error(`${job.name}: no dump line; console:\n` + lines.slice(-20).join('\n'));
    writeFileSync(join(outDir, `${job.name}.json`), dump.slice('BUZZCUT_DUMP '.length));
    const trace = lines.filter((l) => l.startsWith('BUZZCUT_TRACE ')).map((l) => l.slice('BUZZCUT_TRACE '.length));
    if (trace.length) writeFileSync(join(outDir, `${job.name}.trace`), trace.join('\n') + '\n');
    log(`${job.name}: ${JSON.parse(dump.slice('BUZZCUT_DUMP '.length)).frame + 1} frames in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  }
} catch (e) {
  log(String(e.stack || e));
  cleanup();
  process.exit(1);
}
ws.close();
cleanup();
process.exit(0);
