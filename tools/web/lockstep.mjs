// Plays a list of fixed-step runs in the page in headless Chromium and writes what each printed
// (its state dump, and its simulation trace when asked for) for tools/web/lockstep.py to hold
// against the native runs of the same runs:
//   node --experimental-websocket tools/web/lockstep.mjs URL OUTDIR JOBS_JSON
// JOBS_JSON is a file holding [{"name": ..., "query": {URL options}}, ...]; OUTDIR gets
// NAME.json (the dump) and, for a run with trace=1, NAME.trace (one line per frame).
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { consoleText, openBrowser } from './devtools.mjs';

const [url, outDir, jobsFile] = process.argv.slice(2);
const jobs = JSON.parse(readFileSync(jobsFile, 'utf8'));
const log = (...a) => console.error('lockstep:', ...a);

const { send, listeners, cleanup } = await openBrowser({
  profilePrefix: 'buzzcut-lockstep-',
  extraArgs: ['--disable-background-timer-throttling', '--disable-renderer-backgrounding'],
});
let lines = [];
listeners.push((m) => {
  const text = consoleText(m);
  if (text !== null) lines.push(text);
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
cleanup();
process.exit(0);
