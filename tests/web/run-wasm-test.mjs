// Runs an Emscripten test program in headless Chromium and exits with the program's exit code.
//   node tests/web/run-wasm-test.mjs build/web/test_engine_web.js [program arguments...]
// It starts the loopback HTTP peer (http-peer.mjs) and a static server for the program's folder,
// both on 127.0.0.1 with ports of the system's choosing, opens a page that loads the program with
// --peer=<peer address> before the given arguments, and prints the page's console as it comes.
// Chromium: $CHROMIUM, else /usr/bin/chromium (puppeteer never downloads one).
// QV_WEB_TEST_TIMEOUT: seconds the whole run may take (default 600).
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

import { startPeer } from "./http-peer.mjs";

const [programArg, ...programArgs] = process.argv.slice(2);
if (!programArg || !programArg.endsWith(".js")) {
    console.error("usage: node run-wasm-test.mjs PROGRAM.js [arguments...]");
    process.exit(2);
}
const program = path.resolve(programArg);
if (!fs.existsSync(program)) {
    console.error(`run-wasm-test: no such program: ${program}`);
    process.exit(2);
}
const folder = path.dirname(program);
const limitSeconds = Number(process.env.QV_WEB_TEST_TIMEOUT ?? 600);

const types = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".json": "application/json",
};

function pageHtml(args) {
    return `<!doctype html><meta charset="utf-8"><title>${path.basename(program)}</title>
<script>
  var Module = {
    arguments: ${JSON.stringify(args)},
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    onExit: function (code) { window.qvExitCode = code; },
    onAbort: function (what) { console.error("program aborted: " + what); window.qvExitCode = 134; },
  };
  window.addEventListener("error", function (event) {
    if (window.qvExitCode === undefined) {
      console.error("uncaught: " + event.message);
      window.qvExitCode = 1;
    }
  });
</script>
<script src="/${encodeURIComponent(path.basename(program))}"></script>`;
}

function startStatic(args) {
    const server = http.createServer((request, response) => {
        const url = new URL(request.url, "http://static");
        if (url.pathname === "/" || url.pathname === "/index.html") {
            response.writeHead(200, { "Content-Type": types[".html"], "Cache-Control": "no-store" });
            response.end(pageHtml(args));
            return;
        }
        const name = decodeURIComponent(url.pathname.slice(1));
        const file = path.resolve(folder, name);
        // Only files of the program's folder itself.
        if (path.dirname(file) !== folder || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
            response.writeHead(404, { "Content-Type": "text/plain" });
            response.end("not found");
            return;
        }
        response.writeHead(200, {
            "Content-Type": types[path.extname(file)] ?? "application/octet-stream",
            "Cache-Control": "no-store",
        });
        fs.createReadStream(file).pipe(response);
    });
    return new Promise((resolve, reject) => {
        server.once("error", reject);
        server.listen(0, "127.0.0.1", () => resolve(server));
    });
}

let peer;
let site;
let browser;
let profile;
let exitCode = 1;
try {
    // The page is made when asked for, so it can name the peer, which allows only its origin.
    const args = [];
    site = await startStatic(args);
    const pageOrigin = `http://127.0.0.1:${site.address().port}`;
    peer = await startPeer({ allowOrigin: pageOrigin });
    args.push(`--peer=${peer.url}`, ...programArgs);

    profile = fs.mkdtempSync(path.join(os.tmpdir(), "qv-chromium-"));
    const flags = [
        "--disable-gpu",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-background-timer-throttling",
        "--disable-renderer-backgrounding",
        `--user-data-dir=${profile}`,
    ];
    if (process.getuid?.() === 0) flags.push("--no-sandbox");
    browser = await puppeteer.launch({
        executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
        headless: true,
        args: flags,
        userDataDir: profile,
    });
    const page = await browser.newPage();
    page.on("console", (message) => {
        const text = message.text();
        if (message.type() === "error" || message.type() === "warn") process.stderr.write(text + "\n");
        else process.stdout.write(text + "\n");
    });
    page.on("pageerror", (error) => process.stderr.write(`page error: ${error.message}\n`));
    await page.goto(`${pageOrigin}/`, { waitUntil: "load" });
    await page.waitForFunction("window.qvExitCode !== undefined", {
        timeout: limitSeconds * 1000,
        polling: 100,
    });
    exitCode = await page.evaluate("window.qvExitCode");
} catch (error) {
    console.error(`run-wasm-test: ${error.message}`);
    exitCode = 1;
} finally {
    await browser?.close().catch(() => {});
    await peer?.close().catch(() => {});
    site?.close();
    if (profile) fs.rmSync(profile, { recursive: true, force: true });
}
process.exit(exitCode);
