// A real HTTP server on 127.0.0.1 for tests: it answers each path with scripted status codes,
// bodies and delays, and records every request it receives (headers in wire order) so a test
// can compare exact bytes. Runs on background threads; every member is thread-safe.
//
//     testsupport::LoopbackServer server;
//     server.Respond("/ev", {503});
//     server.RespondInTurn("/ping", {{500}, {200, "ok"}, {200, "late", std::chrono::seconds(3)}});
//     ... send to server.Url("/ev") ...
//     ASSERT_TRUE(server.WaitForRequests(1, std::chrono::seconds(5)));
//     EXPECT_EQ(server.Requests()[0].Body, "...");
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

/// One scripted answer.
struct ScriptedResponse {
    ScriptedResponse(int status = 200, std::string body = {},
                     std::chrono::milliseconds delay = std::chrono::milliseconds(0),
                     std::string contentType = "text/plain")
        : Status(status),
          Body(std::move(body)),
          Delay(delay),
          ContentType(std::move(contentType)) {}

    int Status;
    std::string Body;
    /// Wait before answering, after the request has been recorded. Stop() cuts it short.
    std::chrono::milliseconds Delay;
    std::string ContentType;
};

/// A request as the server received it.
struct RecordedRequest {
    std::string Method;
    /// Path without the query.
    std::string Path;
    /// Request target as sent (path and query).
    std::string Target;
    /// Headers in the order they arrived on the wire, names as sent.
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    /// When the request had been read in full.
    std::chrono::steady_clock::time_point ReceivedAt;

    /// Value of the first header with this name (compared without case), or nullptr.
    const std::string* Header(std::string_view name) const;
    /// Header names in wire order.
    std::vector<std::string> HeaderNames() const;
};

class LoopbackServer {
public:
    /// Listens on 127.0.0.1 at a free port chosen by the system, ready when constructed.
    LoopbackServer();
    /// Stops the server (see Stop()).
    ~LoopbackServer();

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const;
    /// "http://127.0.0.1:<port>"
    std::string BaseUrl() const;
    /// BaseUrl() followed by `path` ("/ev").
    std::string Url(std::string_view path) const;

    /// Every request to `path` (any method) gets this answer.
    void Respond(std::string path, ScriptedResponse response);
    /// Requests to `path` get these answers one after another; the last one then repeats.
    void RespondInTurn(std::string path, std::vector<ScriptedResponse> responses);
    /// Answer for paths without a script of their own; 404 with an empty body unless set.
    void RespondByDefault(ScriptedResponse response);

    /// Every request received so far, in the order received.
    std::vector<RecordedRequest> Requests() const;
    /// The requests received for one path.
    std::vector<RecordedRequest> RequestsTo(std::string_view path) const;
    std::size_t RequestCount() const;
    /// Blocks until at least `count` requests have arrived or `timeout` has passed; true when
    /// they arrived.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

    /// Ends pending delays, closes the port and joins the threads. Idempotent.
    void Stop();

    struct State;

private:
    std::shared_ptr<State> _state;
};

/// A loopback port where nothing listens, reserved for as long as the object lives: connecting
/// to it is refused at once.
/// A TCP socket bound to a free port of 127.0.0.1, listening when `listen` is set; `what` names
/// the caller in the error. Returns the socket and sets `port`.
int BindLoopbackSocket(const char* what, bool listen, int& port);

class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();

    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    int Port() const { return _port; }
    /// "http://127.0.0.1:<port>" followed by `path`.
    std::string Url(std::string_view path) const;

private:
    int _socket = -1;
    int _port = 0;
};

}  // namespace testsupport
