/*
 * Serves scripted HTTP answers on a loopback port and keeps a record of each handled request. The
 * constructor binds the port and starts a listening thread; the HTTP library's workers then read
 * each connection through a stream that copies the raw bytes, and State::Handle turns those bytes
 * and the parsed request into a record before choosing an answer. Test threads and workers meet in
 * State, whose mutex guards the records, scripts, default answer and stop flag. Stop wakes delayed
 * handlers first, then ends the server and joins its thread. The socket helper at the end also
 * backs ClosedPort.
 */
#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace testsupport {

namespace {

// The casts to unsigned char are required: std::tolower is undefined for negative values other
// than EOF, which a signed char can produce.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The header lines of a raw request head, in wire order (cpp-httplib keeps them sorted).
std::vector<std::pair<std::string, std::string>> ParseHeaderLines(std::string_view raw) {
    std::vector<std::pair<std::string, std::string>> headers;
    const auto headEnd = raw.find("\r\n\r\n");
    // Cuts off the body but keeps the CRLF of the last header line, so the loop below sees each
    // line terminated. "GET /ev HTTP/1.1\r\nHost: a\r\n\r\nxyz" yields the single pair Host, a.
    if (headEnd != std::string_view::npos)
        raw = raw.substr(0, headEnd + 2);
    const auto firstLineEnd = raw.find("\r\n");
    if (firstLineEnd == std::string_view::npos)
        return headers;
    raw.remove_prefix(firstLineEnd + 2);
    while (!raw.empty()) {
        const auto end = raw.find("\r\n");
        const std::string_view line = raw.substr(0, end);
        // An unterminated last line is consumed whole, which also guarantees that the loop ends.
        raw.remove_prefix(end == std::string_view::npos ? raw.size() : end + 2);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        headers.emplace_back(std::string(line.substr(0, colon)),
                             std::string(Trim(line.substr(colon + 1))));
    }
    return headers;
}

// Hangup and error count as ready, so the caller goes on to recv or send and gets the real result
// instead of waiting out the timeout. A timeout or a failed poll gives false.
bool WaitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, timeoutMs) > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
}

// Leaves ip and port untouched when the call fails or the address is not IPv4.
void SocketAddress(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    const int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                        : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    if (rc != 0 || address.ss_family != AF_INET)
        return;
    const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text));
    ip = text;
    port = ntohs(in->sin_port);
}

// A socket stream that keeps a copy of the bytes read since the current request began, so the
// handler can see the header lines in the order the client wrote them.
class RecordingStream final : public httplib::Stream {
public:
    explicit RecordingStream(int fd) : _fd(fd) {}

    bool is_readable() const override { return WaitFor(_fd, POLLIN, ReadTimeoutMs); }
    bool is_writable() const override { return WaitFor(_fd, POLLOUT, WriteTimeoutMs); }

    // Returns -1 on timeout, 0 when the peer has closed and otherwise the byte count. Only bytes
    // actually received are recorded.
    ssize_t read(char* ptr, size_t size) override {
        if (!is_readable())
            return -1;
        const ssize_t n = ::recv(_fd, ptr, size, 0);
        if (n > 0)
            _recorded.append(ptr, static_cast<size_t>(n));
        return n;
    }
    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable())
            return -1;
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE could end the test process.
        return ::send(_fd, ptr, size, MSG_NOSIGNAL);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        SocketAddress(_fd, true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        SocketAddress(_fd, false, ip, port);
    }
    socket_t socket() const override { return _fd; }

    // Called before each request on a kept-alive connection; without it, ParseHeaderLines would
    // find the first request's head again for every later one.
    void StartRequest() { _recorded.clear(); }
    const std::string& Recorded() const { return _recorded; }

private:
    static constexpr int ReadTimeoutMs = 2000;
    static constexpr int WriteTimeoutMs = 2000;

    int _fd;
    std::string _recorded;
};

// The stream of the connection that the current worker thread serves.
thread_local RecordingStream* t_stream = nullptr;

class RecordingHttpServer final : public httplib::Server {
private:
    // Same keep-alive loop as cpp-httplib's own, over a recording stream, and it notices a stop
    // within a few tens of milliseconds.
    bool process_and_close_socket(socket_t sock) override {
        RecordingStream stream(sock);
        // Handle runs on this same thread inside process_request and reaches the stream through
        // this pointer. It is reset before the stream goes out of scope.
        t_stream = &stream;
        bool closed = false;
        for (size_t left = keep_alive_max_count_; left > 0 && !closed && !Stopping(); --left) {
            if (!WaitForNextRequest(sock))
                break;
            stream.StartRequest();
            // On the last request the connection is allowed, left is 1 and the library is told to
            // close it afterwards.
            if (!process_request(stream, left == 1, closed, nullptr))
                break;
        }
        t_stream = nullptr;
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return true;
    }

    // stop() closes the listening socket at once; is_running() stays true until every worker
    // has finished, so it cannot end the keep-alive wait.
    bool Stopping() const { return svr_sock_ == INVALID_SOCKET; }

    bool WaitForNextRequest(int sock) const {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
        while (!Stopping() && std::chrono::steady_clock::now() < deadline) {
            // Waits in 20 ms slices so that Stopping() is checked again between them; one long
            // poll would hold up Stop for the whole keep-alive time.
            if (WaitFor(sock, POLLIN, 20))
                return true;
        }
        return false;
    }
};

}  // namespace

// The pointer refers into Headers, so the record must outlive it. Requests() returns copies: keep
// its result in a variable before holding on to a header.
const std::string* RecordedRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : Headers) {
        if (EqualsNoCase(key, name))
            return &value;
    }
    return nullptr;
}

std::vector<std::string> RecordedRequest::HeaderNames() const {
    std::vector<std::string> names;
    names.reserve(Headers.size());
    for (const auto& header : Headers)
        names.push_back(header.first);
    return names;
}

// Port is written before Thread starts and only read afterwards, so it needs no lock. Arrived
// wakes tests waiting for requests, and StopRequested wakes handlers sitting in a delay.
struct LoopbackServer::State {
    RecordingHttpServer Server;
    std::thread Thread;
    int Port = 0;

    mutable std::mutex Mutex;
    mutable std::condition_variable Arrived;
    std::condition_variable StopRequested;
    bool Stopping = false;
    std::vector<RecordedRequest> Records;
    struct Script {
        std::vector<ScriptedResponse> Responses;
        // Number of requests this script has answered; it may grow past the size of Responses.
        std::size_t Next = 0;
    };
    std::map<std::string, Script, std::less<>> Scripts;
    ScriptedResponse Default{404};

    // Runs on a worker thread, possibly several at once. The request is recorded before any delay,
    // so WaitForRequests can return while the client is still waiting for its answer.
    void Handle(const httplib::Request& req, httplib::Response& res) {
        RecordedRequest record;
        record.Method = req.method;
        record.Path = req.path;
        record.Target = req.target;
        if (t_stream != nullptr)
            record.Headers = ParseHeaderLines(t_stream->Recorded());
        record.Body = req.body;
        record.ReceivedAt = std::chrono::steady_clock::now();

        ScriptedResponse reply;
        {
            std::unique_lock lock(Mutex);
            Records.push_back(std::move(record));
            Arrived.notify_all();
            // Matches on the path without the query. A script with an empty response list falls
            // through to the default answer.
            if (auto it = Scripts.find(req.path);
                it != Scripts.end() && !it->second.Responses.empty()) {
                auto& script = it->second;
                // Clamping repeats the last answer: with three responses, requests one to three
                // use indexes 0, 1 and 2, and the fourth uses min(3, 2) = 2. The answer is copied,
                // so replacing the script during the delay does not affect it.
                reply = script.Responses[std::min(script.Next, script.Responses.size() - 1)];
                ++script.Next;
            } else {
                reply = Default;
            }
            if (reply.Delay.count() > 0) {
                // The wait releases the mutex, so other requests and test queries proceed
                // meanwhile. The predicate is tested first, so once Stopping is set there is no
                // delay at all.
                StopRequested.wait_for(lock, reply.Delay, [this] { return Stopping; });
            }
        }
        res.status = reply.Status;
        if (!reply.Body.empty())
            res.set_content(reply.Body, reply.ContentType.c_str());
    }
};

LoopbackServer::LoopbackServer() : _state(std::make_shared<State>()) {
    auto* state = _state.get();
    // Captures a raw pointer because the handler is stored inside State's own Server; a shared_ptr
    // here would form a cycle and State would never be freed.
    const auto handler = [state](const httplib::Request& req, httplib::Response& res) {
        state->Handle(req, res);
    };
    auto& server = state->Server;
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Patch(".*", handler);
    server.Delete(".*", handler);
    server.Options(".*", handler);
    // Seconds an idle connection is held open by WaitForNextRequest.
    server.set_keep_alive_timeout(2);
    // Binding happens before the thread starts, so the port is known and a bind failure can be
    // thrown from the constructor.
    state->Port = server.bind_to_any_port("127.0.0.1");
    if (state->Port <= 0)
        throw std::runtime_error("loopback server could not bind 127.0.0.1");
    state->Thread = std::thread([state] { state->Server.listen_after_bind(); });
    // stop() only takes effect once the accept loop runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!server.is_running()) {
        // The destructor does not run when a constructor throws, and destroying a joinable
        // std::thread terminates the process, so the thread is joined here.
        Stop();
        throw std::runtime_error("loopback server did not start");
    }
}

LoopbackServer::~LoopbackServer() {
    Stop();
}

void LoopbackServer::Stop() {
    {
        // Setting the flag under the mutex prevents a lost wakeup: a handler cannot test it as
        // false and then miss the notification before it begins to wait.
        std::lock_guard lock(_state->Mutex);
        _state->Stopping = true;
    }
    _state->StopRequested.notify_all();
    // Comes after the delayed handlers are woken, since the join below waits for the workers to
    // finish. On a repeated call the thread is no longer joinable and the join is skipped.
    _state->Server.stop();
    if (_state->Thread.joinable())
        _state->Thread.join();
}

int LoopbackServer::Port() const {
    return _state->Port;
}

std::string LoopbackServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(_state->Port);
}

// Plain concatenation, so path must bring its own leading slash.
std::string LoopbackServer::Url(std::string_view path) const {
    return BaseUrl() + std::string(path);
}

void LoopbackServer::Respond(std::string path, ScriptedResponse response) {
    RespondInTurn(std::move(path), {std::move(response)});
}

void LoopbackServer::RespondInTurn(std::string path, std::vector<ScriptedResponse> responses) {
    std::lock_guard lock(_state->Mutex);
    // Replaces any earlier script for the path and starts again at its first answer.
    _state->Scripts[std::move(path)] = State::Script{std::move(responses), 0};
}

void LoopbackServer::RespondByDefault(ScriptedResponse response) {
    std::lock_guard lock(_state->Mutex);
    _state->Default = std::move(response);
}

// Returns a snapshot; requests that arrive later do not appear in it.
std::vector<RecordedRequest> LoopbackServer::Requests() const {
    std::lock_guard lock(_state->Mutex);
    return _state->Records;
}

std::vector<RecordedRequest> LoopbackServer::RequestsTo(std::string_view path) const {
    std::lock_guard lock(_state->Mutex);
    std::vector<RecordedRequest> result;
    for (const auto& record : _state->Records) {
        // Compares without the query, so a request for "/ev?x=1" counts as "/ev".
        if (record.Path == path)
            result.push_back(record);
    }
    return result;
}

std::size_t LoopbackServer::RequestCount() const {
    std::lock_guard lock(_state->Mutex);
    return _state->Records.size();
}

bool LoopbackServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(_state->Mutex);
    // Counts all requests since construction on every path, not just those arriving after the
    // call. If enough are already recorded it returns at once.
    return _state->Arrived.wait_for(lock, timeout, [&] { return _state->Records.size() >= count; });
}

ClosedPort::ClosedPort() {
    // Bound but never listening: the port stays ours and every connection is refused.
    _socket = BindLoopbackSocket("closed port", false, _port);
}

// The caller owns the returned descriptor and must close it. On failure the socket is closed, port
// keeps its old value and std::runtime_error is thrown.
int BindLoopbackSocket(const char* what, bool listen, int& port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        throw std::runtime_error(std::string(what) + ": no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system for a free port; getsockname below reads back which one was given.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        (listen && ::listen(socket, 16) != 0) ||
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(socket);
        throw std::runtime_error(std::string(what) + ": bind failed");
    }
    port = ntohs(address.sin_port);
    return socket;
}

ClosedPort::~ClosedPort() {
    if (_socket >= 0)
        ::close(_socket);
}

std::string ClosedPort::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + std::string(path);
}

}  // namespace testsupport
