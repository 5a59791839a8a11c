// Headless Chromium driven over the DevTools protocol, for the page's tests (drive.mjs) and the
// page-against-native runs (lockstep.mjs): the browser started on a throw-away profile, its
// page's socket, a send() that resolves with each command's answer, and the console line of a
// console call or an uncaught exception as the text the checks read.
//   const b = await openBrowser({ profilePrefix: 'buzzcut-x-', extraArgs: [...] });
//   b.listeners.push((msg) => ...);  await b.send('Runtime.enable');  ...  b.cleanup();
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export async function openBrowser({ profilePrefix, extraArgs = [] }) {
  const profile = mkdtempSync(join(tmpdir(), profilePrefix));
  const args = [
    '--headless=new', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--no-sandbox', '--no-first-run', '--no-default-browser-check', '--disable-extensions',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--remote-debugging-address=127.0.0.1', '--remote-debugging-port=0', `--user-data-dir=${profile}`,
    '--window-size=540,960', ...extraArgs, 'about:blank',
  ];
  const browser = spawn(process.env.CHROMIUM || 'chromium', args, { stdio: ['ignore', 'ignore', 'pipe'] });
  let browserLog = '';
  const cleanup = () => {
    try { browser.kill('SIGKILL'); } catch {}
    try { rmSync(profile, { recursive: true, force: true }); } catch {}
  };
  process.on('exit', cleanup);
  const endpoint = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('chromium did not start:\n' + browserLog)), 30000);
    browser.stderr.on('data', (d) => {
      browserLog += d;
      const m = /DevTools listening on (ws:\/\/\S+)/.exec(browserLog);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    browser.on('exit', (c) => reject(new Error(`chromium exited (${c}):\n` + browserLog)));
  });

  // The page's own target, found through the browser's list.
  const port = new URL(endpoint).port;
  const targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
  const page = targets.find((t) => t.type === 'page');
  const ws = new WebSocket(page.webSocketDebuggerUrl);
  await new Promise((r, j) => { ws.onopen = r; ws.onerror = j; });
  let nextId = 1;
  const pending = new Map();
  const listeners = [];
  ws.onmessage = (m) => {
    const msg = JSON.parse(m.data);
    if (msg.id && pending.has(msg.id)) {
      const { resolve, reject } = pending.get(msg.id);
      pending.delete(msg.id);
      if (msg.error) reject(new Error(JSON.stringify(msg.error))); else resolve(msg.result);
    } else if (msg.method) {
      for (const l of listeners) l(msg);
    }
  };
  const send = (method, params = {}) => new Promise((resolve, reject) => {
    const id = nextId++;
    pending.set(id, { resolve, reject });
    ws.send(JSON.stringify({ id, method, params }));
  });
  return { send, listeners, cleanup };
}

// The text of a console call or an uncaught exception, as the checks read it; null for any
// other message.
export function consoleText(msg) {
  if (msg.method === 'Runtime.consoleAPICalled')
    return msg.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' ');
  if (msg.method === 'Runtime.exceptionThrown')
    return 'EXCEPTION ' + JSON.stringify(msg.params.exceptionDetails.exception?.description || msg.params.exceptionDetails.text);
  return null;
}
