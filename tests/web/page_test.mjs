// The page in a real browser, from file:// and over HTTP. This file starts one engine, on a
// profile of the test's own where it can take one, and the page's server, for the groups of
// tests/web/page/, each by what it checks: the program's runs and the page's policy (runs.mjs),
// Copy, Share and print (sharing.mjs), the list of characters made here (list.mjs), axe-core, the
// screenshots and what a screen reader hears (looks.mjs), and phones and touch screens
// (phone.mjs); the scripts that they run in the page are probes.mjs. The page's first run comes
// first: where the page can't run at all, every group after it fails at once with the reason.
// Each group fails alone; a part that the engine can't run is skipped with a note. The server
// gets nothing but the page, and no report of a breach of its policy. Screenshots of each engine
// go to SCREENSHOTS.
// Usage: node page_test.mjs ENGINE PAGE SCREENSHOTS REPLAY_PROFILE RUNNER...
//   ENGINE names an engine of engines.mjs; RUNNER runs the replay tool, a module of the same
//   build. The browsers are found on PATH, or at QUILLMOOR_CHROMIUM, QUILLMOOR_FIREFOX,
//   QUILLMOOR_WEBKIT_DRIVER and QUILLMOOR_MINIBROWSER.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { replayOf, skip, skipUnlessStartable } from './checks.mjs';
import { capabilitiesOf, ENGINES, startEngine } from './engines.mjs';
import { describeList } from './page/list.mjs';
import { describeParty } from './page/party.mjs';
import { describeLooks } from './page/looks.mjs';
import { describePhone } from './page/phone.mjs';
import { CANARY, WATCH_POLICY } from './page/probes.mjs';
import { describeRuns } from './page/runs.mjs';
import { firstRun, TODAY } from './page/session.mjs';
import { describeSharing } from './page/sharing.mjs';

const [engineName, pagePath, screenshots, replayProfile, ...runner] = process.argv.slice(2);
await skipUnlessStartable(engineName);
// axe-core, put in the page by the test.
let axePath;
try {
  axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
} catch (failure) {
  skip(`${failure.message} (npm ci)`);
}

// Serves the page alone, with a report-only copy of its own policy that reports any breach back
// here, and keeps every request it gets and every report sent to it.
async function servePage(page) {
  const policy = /http-equiv="Content-Security-Policy" content="([^"]*)"/.exec(page)[1];
  const requests = [];
  const reports = [];
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://page').pathname;
    if (request.method === 'POST' && path === '/policy-report') {
      let body = '';
      request.setEncoding('utf8');
      request.on('data', (part) => (body += part));
      request.on('end', () => reports.push(body));
      response.writeHead(204).end();
      return;
    }
    requests.push(`${request.method} ${request.url}`);
    if (request.method === 'GET' && path === '/') {
      response.writeHead(200, {
        'content-type': 'text/html; charset=utf-8',
        'content-security-policy-report-only': `${policy}; report-uri /policy-report`,
      });
      response.end(page);
      return;
    }
    request.resume();
    response.writeHead(404).end();
  });
  await new Promise((listening) => server.listen(0, '127.0.0.1', listening));
  return { url: `http://127.0.0.1:${server.address().port}/`, requests, reports, server };
}

// What the engine can do, known before it starts, for the groups that it can't run. The engine
// and the server are put in as the tests start; a restart puts in another engine, and a dark
// group an engine started dark, where the engine can't switch.
const can = capabilitiesOf(ENGINES[engineName]);
const runOf = replayOf(replayProfile, runner);
const session = {
  name: engineName,
  can,
  runOf,
  pagePath: resolve(pagePath),
  sitePage: resolve(dirname(pagePath), 'site', 'index.html'),
  screenshots,
  profile: can.profile ? mkdtempSync(join(tmpdir(), 'quillmoor-profile-')) : undefined,
  axeSource: readFileSync(axePath, 'utf8'),
  // Run before the page's own scripts where the engine can, to see every breach of its policy.
  prepare: can.prepare ? WATCH_POLICY : undefined,
  prompt: runOf(TODAY).split('\n').pop(),
  engine: undefined,
  dark: undefined,
  served: undefined,
  cannotRun: undefined,
};

describe(`the page in ${engineName}`, () => {
  before(async () => {
    mkdirSync(screenshots, { recursive: true });
    session.served = await servePage(readFileSync(pagePath, 'utf8'));
    ({ engine: session.engine } = await startEngine(engineName, { profile: session.profile }));
    console.log(`${engineName}: ${session.engine.version}`);
  });
  after(async () => {
    await session.engine?.close().catch(() => {});
    await session.dark?.close().catch(() => {});
    session.served?.server.closeAllConnections();
    session.served?.server.close();
    if (session.profile !== undefined) {
      rmSync(session.profile, { recursive: true, force: true });
    }
  });

  test('the page runs the program', () => firstRun(session));
  describeRuns(session);
  describeSharing(session);
  describeList(session);
  describeParty(session);
  describeLooks(session);
  describePhone(session);

  test('the server got nothing but the page, and no report of a breach', () => {
    const outside = session.served.requests.filter(
      (request) => !/^GET \/(\?second=[^ ]*)?$/.test(request),
    );
    assert.deepEqual(outside, [], 'no request but for the page');
    const breaches = session.served.reports.filter((report) => !report.includes(CANARY));
    assert.deepEqual(breaches, [], 'no report of a breach of the policy');
  });
});
