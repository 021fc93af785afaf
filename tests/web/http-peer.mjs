// The loopback HTTP server the browser tests talk to (node's own http only). Routes:
//   /echo[/...]      200, JSON {method, path, headers: [[name, value], ...] in arrival order,
//                    body: the request body as latin1 text, bodyHex}
//   /status/CODE     that status, with the body "status CODE"
//   /silent[/NAME]   never answers (time-outs, aborts)
//   /open            200, JSON list of the paths of /silent requests whose connection is open
//   /hangup          closes the connection without an answer
//   /binary          200, the 256 byte values 0..255 twice, application/octet-stream
//   /redirect        302 to /echo/redirected
//   /received        200, JSON list of {method, path} of every request seen so far (not itself)
// Every answer allows the page's origin (CORS), and preflights are answered for any method and
// header. Run alone: node http-peer.mjs  (prints the address).
import http from "node:http";

export function startPeer({ allowOrigin = "*", host = "127.0.0.1" } = {}) {
    const received = [];
    const silent = new Map();
    const server = http.createServer((request, response) => {
        const origin = request.headers.origin;
        const cors = {
            "Access-Control-Allow-Origin": allowOrigin === "*" ? (origin ?? "*") : allowOrigin,
            "Access-Control-Expose-Headers": "*",
            Vary: "Origin",
        };
        if (request.method === "OPTIONS" && request.headers["access-control-request-method"]) {
            response.writeHead(204, {
                ...cors,
                "Access-Control-Allow-Methods": request.headers["access-control-request-method"],
                "Access-Control-Allow-Headers":
                    request.headers["access-control-request-headers"] ?? "",
                "Access-Control-Max-Age": "0",
            });
            response.end();
            return;
        }
        const chunks = [];
        request.on("data", (chunk) => chunks.push(chunk));
        request.on("end", () => {
            const body = Buffer.concat(chunks);
            const url = new URL(request.url, "http://peer");
            if (url.pathname !== "/received" && url.pathname !== "/open") {
                received.push({ method: request.method, path: url.pathname });
            }
            const send = (status, headers, payload) => {
                response.writeHead(status, { ...cors, ...headers });
                response.end(payload);
            };
            if (url.pathname === "/echo" || url.pathname.startsWith("/echo/")) {
                const headers = [];
                for (let i = 0; i < request.rawHeaders.length; i += 2) {
                    headers.push([request.rawHeaders[i], request.rawHeaders[i + 1]]);
                }
                send(200, { "Content-Type": "application/json" }, JSON.stringify({
                    method: request.method,
                    path: url.pathname,
                    headers,
                    body: body.toString("latin1"),
                    bodyHex: body.toString("hex"),
                }));
            } else if (url.pathname.startsWith("/status/")) {
                const code = Number(url.pathname.slice("/status/".length));
                send(code, { "Content-Type": "text/plain" }, code === 204 ? "" : `status ${code}`);
            } else if (url.pathname === "/silent" || url.pathname.startsWith("/silent/")) {
                silent.set(response, url.pathname);
                response.on("close", () => silent.delete(response));
            } else if (url.pathname === "/open") {
                send(200, { "Content-Type": "application/json" }, JSON.stringify([...silent.values()]));
            } else if (url.pathname === "/hangup") {
                request.socket.destroy();
            } else if (url.pathname === "/binary") {
                const bytes = Buffer.alloc(512);
                for (let i = 0; i < bytes.length; ++i) bytes[i] = i & 0xff;
                send(200, { "Content-Type": "application/octet-stream" }, bytes);
            } else if (url.pathname === "/redirect") {
                send(302, { Location: "/echo/redirected" }, "");
            } else if (url.pathname === "/received") {
                send(200, { "Content-Type": "application/json" }, JSON.stringify(received));
            } else {
                send(404, { "Content-Type": "text/plain" }, "no such route");
            }
        });
    });
    return new Promise((resolve, reject) => {
        server.once("error", reject);
        server.listen(0, host, () => {
            const { port } = server.address();
            resolve({
                url: `http://${host}:${port}`,
                port,
                close: () =>
                    new Promise((done) => {
                        for (const response of silent.keys()) response.destroy();
                        server.closeAllConnections?.();
                        server.close(() => done());
                    }),
            });
        });
    });
}

if (import.meta.url === `file://${process.argv[1]}`) {
    const peer = await startPeer();
    console.log(peer.url);
}
