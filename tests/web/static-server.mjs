// A static file server on 127.0.0.1 for the browser build: the tests serve build/web with it and
// scripts/serve-web.sh runs it for a person. Node's own http only; no npm packages.
//
//   node tests/web/static-server.mjs DIR [PORT]     (PORT 0 picks a free one; default 8080)
import { createReadStream } from "node:fs";
import { realpath, stat } from "node:fs/promises";
import { createServer } from "node:http";
import path from "node:path";
import { pathToFileURL } from "node:url";

const MIME_TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".ico": "image/x-icon",
  ".txt": "text/plain; charset=utf-8",
  ".map": "application/json",
};

/** The Content-Type a file is served with. */
export function mimeType(file) {
  return MIME_TYPES[path.extname(file).toLowerCase()] ?? "application/octet-stream";
}

/**
 * Serves `root` on 127.0.0.1. `overrides` maps URL paths ("/settings.json") to contents served
 * in place of any file (a string or Buffer), or to null for a path that must answer 404 even when
 * the file exists. Resolves to { url, port, requests, close() }; `requests` lists the paths asked
 * for, in order.
 */
export async function startStaticServer({ root, port = 0, overrides = {} }) {
  const realRoot = await realpath(root);
  const requests = [];
  const server = createServer((req, res) => {
    serve(realRoot, overrides, req, res, requests).catch((error) => {
      if (!res.headersSent) res.writeHead(500, { "Content-Type": "text/plain" });
      res.end(`${error.message}\n`);
    });
  });
  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", resolve);
  });
  const actualPort = server.address().port;
  return {
    url: `http://127.0.0.1:${actualPort}/`,
    port: actualPort,
    requests,
    close: () =>
      new Promise((resolve) => {
        server.close(() => resolve());
        server.closeAllConnections();
      }),
  };
}

async function serve(root, overrides, req, res, requests) {
  if (req.method !== "GET" && req.method !== "HEAD") {
    res.writeHead(405, { Allow: "GET, HEAD" }).end();
    return;
  }
  let urlPath;
  try {
    urlPath = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname);
  } catch {
    res.writeHead(400).end();
    return;
  }
  requests.push(urlPath);
  if (urlPath.endsWith("/")) urlPath += "index.html";
  // Every answer is fresh: a reload must fetch the page that was just built.
  const common = { "Cache-Control": "no-store", "X-Content-Type-Options": "nosniff" };
  if (Object.hasOwn(overrides, urlPath)) {
    const body = overrides[urlPath];
    if (body === null) {
      res.writeHead(404, common).end();
      return;
    }
    const bytes = Buffer.from(body);
    res.writeHead(200, { ...common, "Content-Type": mimeType(urlPath), "Content-Length": bytes.length });
    res.end(req.method === "HEAD" ? undefined : bytes);
    return;
  }
  // The file must stay inside the root, also through links.
  let file;
  try {
    file = await realpath(path.join(root, path.normalize(urlPath)));
  } catch {
    res.writeHead(404, common).end();
    return;
  }
  if (file !== root && !file.startsWith(root + path.sep)) {
    res.writeHead(404, common).end();
    return;
  }
  const info = await stat(file);
  if (!info.isFile()) {
    res.writeHead(404, common).end();
    return;
  }
  res.writeHead(200, { ...common, "Content-Type": mimeType(file), "Content-Length": info.size });
  if (req.method === "HEAD") {
    res.end();
    return;
  }
  createReadStream(file).on("error", () => res.destroy()).pipe(res);
}

if (process.argv[1] && import.meta.url === pathToFileURL(path.resolve(process.argv[1])).href) {
  const [root, portText = "8080"] = process.argv.slice(2);
  const port = Number(portText);
  if (!root || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error("usage: node static-server.mjs DIR [PORT]   (PORT from 0 to 65535)");
    process.exit(2);
  }
  try {
    const server = await startStaticServer({ root, port });
    console.log(`serving ${root} on ${server.url}  (Ctrl-C stops)`);
    const stop = async () => {
      await server.close();
      process.exit(0);
    };
    process.on("SIGINT", stop);
    process.on("SIGTERM", stop);
  } catch (error) {
    console.error(`static-server: ${error.message}`);
    process.exit(1);
  }
}
