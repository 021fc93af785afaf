// What the browser tests stand on: the built page served from 127.0.0.1, the native event sink
// and the native game as child processes, and Chromium (headless, a fresh profile per test)
// with the page's console read as the game's report.
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

import puppeteer from "puppeteer-core";

import { startStaticServer } from "./static-server.mjs";

export const REPO = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
/** The built page: build/web, or QV_WEB_DIR. */
export const WEB_DIR = process.env.QV_WEB_DIR || path.join(REPO, "build/web");
const RELEASE = process.env.QV_RELEASE_DIR || path.join(REPO, "build/release");
export const SINK_BIN = path.join(RELEASE, "tools/event-sink");
export const GAME_BIN = path.join(RELEASE, "app/quorvane");
const CHROMIUM = process.env.CHROMIUM || "/usr/bin/chromium";

/** Chromium's software WebGL on a 2-core machine is slow: waits are long but bounded. */
export const SLOW = 120_000;

/** A fresh temporary folder, removed by the returned cleanup. */
export function tempFolder(prefix = "qv-web-") {
  const dir = mkdtempSync(path.join(tmpdir(), prefix));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

/** Polls `probe` until it returns a truthy value (which is returned) or `ms` pass. */
export async function waitUntil(probe, ms, what) {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out after ${ms} ms waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

function readJsonLines(file) {
  if (!existsSync(file)) return [];
  return readFileSync(file, "utf8")
    .split("\n")
    .filter((line) => line !== "")
    .map((line) => JSON.parse(line));
}

/**
 * The native event sink on a free port, writing its batches and its requests' headers into
 * `dir`. batches()[i] and requests()[i] are the i-th POST /ev's body and headers.
 */
export async function startSink(dir) {
  const out = path.join(dir, "sink.jsonl");
  const requestsFile = path.join(dir, "requests.jsonl");
  const child = spawn(SINK_BIN, ["--port", "0", "--out", out, "--requests", requestsFile], {
    stdio: ["ignore", "pipe", "pipe"],
  });
  const output = [];
  const lines = createInterface({ input: child.stdout });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const port = await new Promise((resolve, reject) => {
    lines.once("line", (line) => {
      const match = /127\.0\.0\.1:(\d+)/.exec(line);
      if (match) resolve(Number(match[1]));
      else reject(new Error(`event-sink said: ${line}`));
    });
    child.once("exit", (code) => reject(new Error(`event-sink exited (${code}): ${stderr}`)));
    child.once("error", reject);
  });
  lines.on("line", (line) => output.push(line));
  return {
    url: `http://127.0.0.1:${port}`,
    /** What it printed after its address line. */
    output,
    batches: () => readJsonLines(out),
    /** The accepted POST /ev requests, in the order of the batches, as { method, path, status, headers }. */
    eventRequests: () => readJsonLines(requestsFile).filter((r) => r.path === "/ev" && r.status === 200),
    stop: () =>
      new Promise((resolve) => {
        if (child.exitCode !== null) return resolve(child.exitCode);
        child.once("exit", (code) => resolve(code));
        child.kill("SIGTERM");
      }),
  };
}

/** The index of the first event of `type` among the sink's batches, with its position. */
export function findEvent(batches, type, fromBatch = 0) {
  for (let i = fromBatch; i < batches.length; ++i) {
    const event = batches[i].events.find((e) => e.event_type === type);
    if (event) return { batch: i, event };
  }
  return null;
}

/** A settings file's content that sends every endpoint to `sinkUrl`, with test keys. */
export function settingsFor(sinkUrl) {
  return {
    appKeyAndroid: "test-android-key-0123456789",
    appKeyIos: "test-ios-key-01",
    xAppId: "test-x-app-id",
    eventsUrlProd: `${sinkUrl}/ev`,
    eventsUrlDev: `${sinkUrl}/ev`,
    sessionUrlProd: `${sinkUrl}/ping`,
    sessionUrlDev: `${sinkUrl}/ping`,
  };
}

/** Runs the native game to its end; resolves to { code, stdout, stderr }. */
export function runNative(args, ms = SLOW) {
  return new Promise((resolve, reject) => {
    const child = spawn(GAME_BIN, args, { stdio: ["ignore", "pipe", "pipe"] });
    let stdout = "";
    let stderr = "";
    child.stdout.on("data", (chunk) => (stdout += chunk));
    child.stderr.on("data", (chunk) => (stderr += chunk));
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error(`quorvane ${args.join(" ")} ran over ${ms} ms`));
    }, ms);
    child.once("error", reject);
    child.once("exit", (code) => {
      clearTimeout(timer);
      resolve({ code, stdout, stderr });
    });
  });
}

/** Serves the built page, with `settings` (an object) as its settings.json when given. */
export async function servePage({ settings } = {}) {
  if (!existsSync(path.join(WEB_DIR, "index.html"))) {
    throw new Error(`no page in ${WEB_DIR}: build it with scripts/build-web.sh`);
  }
  const overrides = { "/settings.json": settings ? JSON.stringify(settings) : null };
  return startStaticServer({ root: WEB_DIR, overrides });
}

/** Headless Chromium with a profile of its own, removed at close(). */
export async function launchBrowser() {
  const profile = tempFolder("qv-chromium-");
  const args = [
    "--disable-gpu",
    // WebGL on the software rasterizer, which Chromium otherwise only falls back to with a
    // warning; the tests only ever load their own loopback pages.
    "--enable-unsafe-swiftshader",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--no-first-run",
    // A hidden headless tab must still get its animation frames.
    "--disable-background-timer-throttling",
    "--disable-renderer-backgrounding",
    "--disable-backgrounding-occluded-windows",
  ];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile.dir,
    args,
    protocolTimeout: SLOW,
  });
  return {
    browser,
    close: async () => {
      await browser.close().catch(() => {});
      profile.remove();
    },
  };
}

/** The phone-like portrait viewport of the touch tests. */
export const PHONE = { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

/**
 * A tab on the game: its console, split into report lines (the JSON objects) and log lines, and
 * its uncaught errors. open() loads the page with `args` (quorvane's options) and waits until
 * it runs.
 */
export class GameTab {
  static async create(browser, viewport = { width: 540, height: 960 }) {
    const tab = new GameTab(await browser.newPage());
    await tab.page.setViewport(viewport);
    return tab;
  }

  constructor(page) {
    this.page = page;
    this.report = [];
    this.log = [];
    this.errors = [];
    page.on("console", (message) => {
      const text = message.text();
      if (text.startsWith("{")) {
        try {
          this.report.push(JSON.parse(text));
          return;
        } catch {
          // not a report line: kept as a log line
        }
      }
      this.log.push(text);
    });
    page.on("pageerror", (error) => this.errors.push(String(error)));
  }

  url(base, args = []) {
    return args.length === 0 ? base : `${base}index.html?args=${encodeURIComponent(args.join(" "))}`;
  }

  /** Loads the page (forgetting what the last load reported) and waits for "running". */
  async open(base, args = []) {
    this.report = [];
    this.log = [];
    await this.page.goto(this.url(base, args), { waitUntil: "load", timeout: SLOW });
    await this.waitForStatus("running");
  }

  /** window.quorvane as the page keeps it (null before the page sets it). */
  state() {
    return this.page.evaluate(() => {
      const q = window.quorvane;
      // syncs is a getter, which JSON leaves out.
      return q ? JSON.parse(JSON.stringify({ ...q, syncs: q.syncs, tick: q.tick })) : null;
    });
  }

  async waitForStatus(wanted) {
    let last = null;
    try {
      return await waitUntil(
        async () => {
          last = await this.state();
          if (last?.status === "failed" && wanted !== "failed") {
            throw new Error(`the page failed: ${last.error}`);
          }
          return last?.status === wanted ? last : null;
        },
        SLOW,
        `status "${wanted}"`,
      );
    } catch (error) {
      error.message += `\nlast state: ${JSON.stringify(last)}\n${this.describe()}`;
      throw error;
    }
  }

  /** Waits for a report line that `match` accepts, from index `from` on; returns its index. */
  async waitForLine(match, what, { from = 0, ms = SLOW } = {}) {
    try {
      return await waitUntil(
        () => {
          const at = this.report.findIndex((line, i) => i >= from && match(line));
          return at >= 0 ? at + 1 : null;
        },
        ms,
        what,
      ).then((position) => position - 1);
    } catch (error) {
      error.message += `\n${this.describe()}`;
      throw error;
    }
  }

  /** The last lines of the console and the page's errors, for a failure message. */
  describe() {
    const tail = (list) => list.slice(-15).map((x) => (typeof x === "string" ? x : JSON.stringify(x)));
    return [
      "report (last lines):",
      ...tail(this.report),
      "log (last lines):",
      ...tail(this.log),
      ...(this.errors.length ? ["page errors:", ...this.errors] : []),
    ].join("\n  ");
  }
}

/** Writes `value` as JSON into `dir/name`; the path. */
export function writeJson(dir, name, value) {
  const file = path.join(dir, name);
  writeFileSync(file, JSON.stringify(value));
  return file;
}
