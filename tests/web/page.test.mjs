// The browser build end to end: the built page (build/web) in headless Chromium, its console
// read as the game's report, the native event sink and the native game beside it.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { after, before, test } from "node:test";

import {
  GAME_BIN,
  GameTab,
  PHONE,
  SLOW,
  findEvent,
  launchBrowser,
  runNative,
  servePage,
  settingsFor,
  startSink,
  tempFolder,
  waitUntil,
  writeJson,
} from "./harness.mjs";
import { decodePng, pictureVariety } from "./png.mjs";

// Shared by the tests that do not look at the sink: it keeps their events off a developer's own
// sink on 127.0.0.1:8787.
let folder;
let sink;
let server;

before(async () => {
  folder = tempFolder();
  sink = await startSink(folder.dir);
  server = await servePage({ settings: settingsFor(sink.url) });
});

after(async () => {
  await server?.close();
  await sink?.stop();
  folder?.remove();
});

async function browserFor(t) {
  const chromium = await launchBrowser();
  t.after(chromium.close);
  return chromium.browser;
}

const isLane = (state) => (line) => line.event === "lane" && line.state === state;

test("the page loads and draws a portrait picture far from uniform", { timeout: 3 * SLOW }, async (t) => {
  const tab = await GameTab.create(await browserFor(t), { width: 540, height: 960 });
  await tab.open(server.url, ["--seed", "8"]);
  await tab.waitForLine((line) => line.event === "level_loaded" && line.level === 0, "the first level");
  const running = await waitUntil(
    async () => {
      const state = await tab.state();
      return state.framesDrawn >= 30 ? state : null;
    },
    SLOW,
    "30 frames drawn",
  );
  assert.ok(running.firstFrameMs > 0, JSON.stringify(running));

  // The drawing buffer follows the canvas's size on the page (an unsized canvas stays 300x150).
  const buffer = await tab.page.$eval("canvas", (c) => ({ width: c.width, height: c.height }));
  assert.ok(buffer.height > buffer.width * 1.3, `drawing buffer ${JSON.stringify(buffer)} is not portrait`);
  const png = await (await tab.page.$("canvas")).screenshot({ type: "png" });
  if (process.env.QV_WEB_SCREENSHOT) writeFileSync(process.env.QV_WEB_SCREENSHOT, png);
  const picture = decodePng(png);
  assert.ok(picture.height > picture.width * 1.3, `${picture.width}x${picture.height} is not portrait`);
  const variety = pictureVariety(picture);
  assert.ok(
    variety.colours >= 100 && variety.commonest <= 0.6 && variety.luminanceSpread >= 15,
    `the canvas looks uniform: ${JSON.stringify(variety)}`,
  );
  assert.deepEqual(tab.errors, []);
});

test("options that name the machine's files or a window are refused on the page and in the console", { timeout: 3 * SLOW }, async (t) => {
  const tab = await GameTab.create(await browserFor(t));
  const refused = [
    ["--data-dir", "/tmp/x"], ["--headless"], ["--screenshot", "a.png"], ["--window", "540x960"],
    ["--report", "r.jsonl"], ["--settings", "s.json"], ["--assets", "/assets"],
    ["--record", "r.json"], ["--replay", "r.json"],
  ];
  for (const args of refused) {
    tab.report = [];
    tab.log = [];
    await tab.page.goto(tab.url(server.url, args), { waitUntil: "load", timeout: SLOW });
    const state = await tab.waitForStatus("failed");
    assert.match(state.error, new RegExp(`^${args[0]}: `), args.join(" "));
    const shown = await tab.page.$eval("#loading", (element) => element.textContent);
    assert.ok(shown.includes(state.error), `the page shows "${shown}"`);
    assert.ok(tab.log.some((line) => line.includes(state.error)), tab.describe());
    assert.deepEqual(tab.report, [], "the game ran");
  }
  // The report to standard output is what the page does anyway: taken.
  await tab.open(server.url, ["--seed", "8", "--report", "-"]);
});

test("a held touch steps the character out and letting go takes it back", { timeout: 3 * SLOW }, async (t) => {
  const tab = await GameTab.create(await browserFor(t), PHONE);
  // Nobody plays: the character runs to the first wall and waits in cover.
  await tab.open(server.url, ["--seed", "8"]);
  await tab.waitForLine((line) => line.event === "level_loaded", "the first level");
  await waitUntil(async () => (await tab.state()).framesDrawn >= 30, SLOW, "30 frames drawn");
  assert.equal(tab.report.findIndex(isLane("TransitioningToLeft")), -1, "stepped out untouched");

  const box = await (await tab.page.$("canvas")).boundingBox();
  // Where the headless runner presses: the middle, a fifth of the way down (clear of the badges).
  const x = box.x + box.width / 2;
  const y = box.y + box.height * 0.21;
  const touched = tab.report.length;
  await tab.page.touchscreen.touchStart(x, y);
  const out = await tab.waitForLine(isLane("TransitioningToLeft"), "the step out", { from: touched });
  const left = await tab.waitForLine(isLane("Left"), "the open lane reached", { from: out });
  // Held, it stays out.
  const framesThen = (await tab.state()).framesDrawn;
  await waitUntil(async () => (await tab.state()).framesDrawn >= framesThen + 30, SLOW, "30 frames held");
  assert.equal(tab.report.findIndex((line, i) => i > left && line.event === "lane"), -1, "went back while held");

  await tab.page.touchscreen.touchEnd();
  const back = await tab.waitForLine(isLane("TransitioningToRight"), "the way back", { from: left });
  const cover = await tab.waitForLine(isLane("Right"), "cover reached", { from: back });

  // A touch the system cancels (a call, a gesture of the browser's) lets go as well.
  const cdp = await tab.page.createCDPSession();
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y }] });
  const outAgain = await tab.waitForLine(isLane("Left"), "out again", { from: cover });
  await cdp.send("Input.dispatchTouchEvent", { type: "touchCancel", touchPoints: [] });
  await tab.waitForLine(isLane("Right"), "back in cover after the cancel", { from: outAgain });
  assert.deepEqual(tab.errors, []);
});

test("the mouse button and the space bar hold too, and losing the focus lets go", { timeout: 3 * SLOW }, async (t) => {
  const tab = await GameTab.create(await browserFor(t), PHONE);
  await tab.open(server.url, ["--seed", "8"]);
  await tab.waitForLine((line) => line.event === "level_loaded", "the first level");
  const box = await (await tab.page.$("canvas")).boundingBox();
  const blur = () => tab.page.evaluate(() => window.dispatchEvent(new FocusEvent("blur")));
  const hide = () =>
    tab.page.evaluate(() => {
      Object.defineProperty(document, "hidden", { configurable: true, value: true });
      Object.defineProperty(document, "visibilityState", { configurable: true, value: "hidden" });
      document.dispatchEvent(new Event("visibilitychange"));
      delete document.hidden;
      delete document.visibilityState;
    });
  const onCanvas = () => tab.page.mouse.move(box.x + box.width / 2, box.y + box.height * 0.21);
  // The developer overlay's corner button, over the canvas but not part of it.
  const button = await (await tab.page.$("#debug-button")).boundingBox();
  const offCanvas = () => tab.page.mouse.move(button.x + button.width / 2, button.y + button.height / 2);
  const cases = [
    ["mouse, let go", () => tab.page.mouse.down(), () => tab.page.mouse.up()],
    ["mouse, blur", () => tab.page.mouse.down(), blur, () => tab.page.mouse.up()],
    ["mouse, let go off the canvas", () => tab.page.mouse.down(),
     async () => { await offCanvas(); await tab.page.mouse.up(); }, onCanvas],
    ["space bar, let go", () => tab.page.keyboard.down("Space"), () => tab.page.keyboard.up("Space")],
    ["space bar, blur", () => tab.page.keyboard.down("Space"), blur, () => tab.page.keyboard.up("Space")],
    ["space bar, page hidden", () => tab.page.keyboard.down("Space"), hide, () => tab.page.keyboard.up("Space")],
    // Last: the click leaves the button focused, and a space bar there would press it.
    ["space bar, the overlay opens", () => tab.page.keyboard.down("Space"),
     () => tab.page.click("#debug-button"),
     async () => {
       await tab.page.evaluate(() => document.activeElement?.blur());
       await tab.page.keyboard.up("Space");
     }],
  ];
  await onCanvas();
  for (const [name, press, release, tidy] of cases) {
    const from = tab.report.length;
    await press();
    const left = await tab.waitForLine(isLane("Left"), `${name}: out`, { from });
    await release();
    await tab.waitForLine(isLane("Right"), `${name}: back in cover`, { from: left });
    await tidy?.();
  }
  assert.deepEqual(tab.errors, []);
});

test("a won level is still stored after a reload", { timeout: 5 * SLOW }, async (t) => {
  const tab = await GameTab.create(await browserFor(t));
  await tab.open(server.url, ["--autoplay", "--seed", "8"]);
  const atStart = (await tab.state()).syncs;
  const won = await tab.waitForLine((line) => line.event === "win_window", "a won level", { ms: 3 * SLOW });
  const next = await tab.waitForLine((line) => line.event === "level_loaded", "the next level", { from: won });
  const stored = tab.report[next].level;
  assert.ok(stored >= 1, JSON.stringify(tab.report[next]));
  await tab.waitForLine((line) => line.event === "saved", "the save", { from: next });
  // The save reached IndexedDB once a copy that started after it has ended.
  await waitUntil(
    async () => {
      const { syncs } = await tab.state();
      return syncs.completed > atStart.completed && syncs.started === syncs.completed;
    },
    SLOW,
    "the data folder copied to IndexedDB",
  );
  assert.equal((await tab.state()).syncs.failed, 0);

  await tab.open(server.url, ["--seed", "8"]);
  const loaded = await tab.waitForLine((line) => line.event === "level_loaded", "the level after the reload");
  assert.equal(tab.report[loaded].level, stored, tab.describe());
  assert.deepEqual(tab.errors, []);
});

// Members of application_start whose values come from the machine and the moment, not the
// build. Everything else, the event's own JSON "value" included (both start with fresh data
// folders), must be the same.
const DEVICE_MEMBERS = new Set(["installation_id", "local_ts_millis"]);
// The headers the event kit sets; the browser keeps its own User-Agent.
const EVENT_HEADERS = ["content-type", "x-app-id", "x-device-type", "x-app-version", "x-app-key"];

function lowerCaseHeaders(request) {
  return Object.fromEntries(Object.entries(request.headers).map(([name, value]) => [name.toLowerCase(), value]));
}

test("the sink gets the same application_start from the page as from the native build", { timeout: 3 * SLOW }, async (t) => {
  const own = tempFolder();
  t.after(own.remove);
  const ownSink = await startSink(own.dir);
  t.after(ownSink.stop);
  const settings = settingsFor(ownSink.url);

  const run = await runNative([
    "--headless", "--quiet", "--seed", "8", "--seconds", "2",
    "--settings", writeJson(own.dir, "settings.json", settings),
    "--data-dir", `${own.dir}/native-data`,
  ]);
  assert.equal(run.code, 0, `${GAME_BIN}: ${run.stderr}`);
  // The run ends once its requests are answered.
  const native = findEvent(ownSink.batches(), "application_start");
  assert.ok(native, `no application_start from the native build; it said: ${run.stderr}`);
  const nativeBatches = ownSink.batches().length;

  const page = await servePage({ settings });
  t.after(page.close);
  const tab = await GameTab.create(await browserFor(t));
  await tab.open(page.url, ["--seed", "8"]);
  const fromPage = await waitUntil(
    () => findEvent(ownSink.batches(), "application_start", nativeBatches),
    SLOW,
    "the page's application_start at the sink",
  );

  assert.deepEqual(Object.keys(fromPage.event), Object.keys(native.event), "members or their order");
  const differing = Object.keys(native.event).filter((name) => fromPage.event[name] !== native.event[name]);
  t.diagnostic(`members that differ: ${differing.join(", ")}; page ${JSON.stringify(fromPage.event)}`);
  for (const [name, value] of Object.entries(native.event)) {
    if (DEVICE_MEMBERS.has(name)) continue;
    assert.deepEqual(fromPage.event[name], value, `member ${name}`);
  }

  // The deployment keys reach the sink in their headers, and nothing else the page shows.
  const shown = JSON.stringify([tab.log, tab.report]);
  for (const key of [settings.appKeyAndroid, settings.appKeyIos, settings.xAppId]) {
    assert.ok(!shown.includes(key), `the console shows the key ${key}`);
  }

  const requests = ownSink.eventRequests();
  const nativeHeaders = lowerCaseHeaders(requests[native.batch]);
  const pageHeaders = lowerCaseHeaders(requests[fromPage.batch]);
  assert.equal(pageHeaders.origin, page.url.replace(/\/$/, ""), "the page's POST crossed origins");
  for (const name of EVENT_HEADERS) {
    assert.ok(nativeHeaders[name] !== undefined, `the native build sent no ${name}`);
    assert.equal(pageHeaders[name], nativeHeaders[name], `header ${name}`);
  }
  assert.deepEqual(tab.errors, []);
});
