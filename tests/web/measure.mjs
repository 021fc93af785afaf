// The browser build's figures for docs/performance.md: the page's size, the time from navigation
// to its first drawn frame, and the world's tick in the page beside the native headless frame
// for the same level, seed and frames (the autoplay bot at the controls, offline).
//   node tests/web/measure.mjs [--level N] [--seed S] [--seconds WALL]
import { gzipSync } from "node:zlib";
import { readFileSync, statSync } from "node:fs";
import path from "node:path";

import { GameTab, WEB_DIR, launchBrowser, runNative, servePage, tempFolder } from "./harness.mjs";

const option = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : fallback;
};
const level = option("--level", 0);
const seed = option("--seed", 8);
const wallSeconds = option("--seconds", 30);

let raw = 0;
let packed = 0;
for (const file of ["index.html", "quorvane.js", "quorvane.wasm", "quorvane.data"]) {
  const bytes = readFileSync(path.join(WEB_DIR, file));
  const gz = gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  packed += gz;
  console.log(`${file}: ${bytes.length} bytes, ${gz} gzipped`);
}
console.log(`page: ${raw} bytes, ${packed} gzipped`);

const server = await servePage();
const chromium = await launchBrowser();
try {
  const tab = await GameTab.create(chromium.browser);
  await tab.open(server.url, ["--autoplay", "--seed", `${seed}`, "--start-level", `${level}`,
                              "--offline", "--quiet"]);
  await new Promise((resolve) => setTimeout(resolve, wallSeconds * 1000));
  const q = await tab.page.evaluate(() => ({ first: quorvane.firstFrameMs, tick: quorvane.tick,
                                             drawn: quorvane.framesDrawn }));
  const frames = q.tick.count;
  console.log(`first drawn frame: ${q.first.toFixed(0)} ms after navigation`);
  console.log(`page: ${frames} ticks in ${wallSeconds} s, ${q.drawn} frames drawn; ` +
              `tick ${(q.tick.totalMs / frames).toFixed(3)} ms on average, ${q.tick.maxMs.toFixed(1)} ms at most`);

  const data = tempFolder("qv-measure-");
  const native = await runNative(["--headless", "--autoplay", "--seed", `${seed}`, "--start-level",
                                  `${level}`, "--offline", "--quiet", "--frames", `${frames}`,
                                  "--data-dir", data.dir]);
  data.remove();
  const played = /in (\d+) frames \(([\d.]+) s of wall-clock time\)/.exec(native.stdout);
  if (!played) throw new Error(`no summary from the native run: ${native.stdout}${native.stderr}`);
  const nativeMs = (Number(played[2]) * 1000) / Number(played[1]);
  console.log(`native headless: ${played[1]} frames in ${played[2]} s, ` +
              `${nativeMs.toFixed(3)} ms per frame`);
} finally {
  await chromium.close();
  await server.close();
}
