// The static server the page is served with: the types a browser insists on, the settings file
// a test puts in place, and nothing outside its folder.
import assert from "node:assert/strict";
import { mkdirSync, symlinkSync, writeFileSync } from "node:fs";
import { request } from "node:http";
import path from "node:path";
import { test } from "node:test";

import { tempFolder } from "./harness.mjs";
import { startStaticServer } from "./static-server.mjs";

// A raw GET: fetch() would tidy "/../" away before it is sent.
function get(port, rawPath) {
  return new Promise((resolve, reject) => {
    const req = request({ host: "127.0.0.1", port, path: rawPath }, (res) => {
      const chunks = [];
      res.on("data", (c) => chunks.push(c));
      res.on("end", () => resolve({ status: res.statusCode, type: res.headers["content-type"], body: Buffer.concat(chunks).toString() }));
    });
    req.on("error", reject);
    req.end();
  });
}

test("files are served with their types, settings.json as the test sets it, nothing from outside", async (t) => {
  const folder = tempFolder();
  t.after(folder.remove);
  const root = path.join(folder.dir, "web");
  mkdirSync(root);
  for (const name of ["index.html", "quorvane.js", "quorvane.wasm", "quorvane.data", "settings.json"]) {
    writeFileSync(path.join(root, name), `content of ${name}`);
  }
  writeFileSync(path.join(folder.dir, "secret.txt"), "outside");
  symlinkSync(path.join(folder.dir, "secret.txt"), path.join(root, "link.txt"));

  const withSettings = await startStaticServer({ root, overrides: { "/settings.json": '{"a":1}' } });
  t.after(withSettings.close);
  const cases = [
    ["/", 200, "text/html; charset=utf-8", "content of index.html"],
    ["/index.html?args=--seed%208", 200, "text/html; charset=utf-8", "content of index.html"],
    ["/quorvane.js", 200, "text/javascript; charset=utf-8", "content of quorvane.js"],
    ["/quorvane.wasm", 200, "application/wasm", "content of quorvane.wasm"],
    ["/quorvane.data", 200, "application/octet-stream", "content of quorvane.data"],
    ["/settings.json", 200, "application/json", '{"a":1}'],
    ["/missing.js", 404],
    ["/../secret.txt", 404],
    ["/..%2fsecret.txt", 404],
    ["/link.txt", 404],
    ["/%E0%A4%A", 400],
  ];
  for (const [rawPath, status, type, body] of cases) {
    const answer = await get(withSettings.port, rawPath);
    assert.equal(answer.status, status, rawPath);
    if (type) assert.equal(answer.type, type, rawPath);
    if (body) assert.equal(answer.body, body, rawPath);
  }

  // A test without settings gets the page's development defaults, whatever file lies there.
  const withoutSettings = await startStaticServer({ root, overrides: { "/settings.json": null } });
  t.after(withoutSettings.close);
  assert.equal((await get(withoutSettings.port, "/settings.json")).status, 404);
  assert.equal((await get(withoutSettings.port, "/quorvane.wasm")).status, 200);
});
