#include "platform/web/FetchHttpClient.h"

#include <emscripten/emscripten.h>

#include <arpa/inet.h>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "platform/http/HttpRequestBase.h"
#include "platform/web/JsText.h"

namespace {

// The page's side. Each fetch lives in Module.qvFetches under its request id until C++ collects
// (or forgets) it: the answer waits there, so nothing calls into C++ from a promise.
// clang-format off
EM_JS(void, qv_fetch_start, (int id, const char* url, const char* method, const char* headerBytes,
                             int headerLength, const char* body, int bodyLength, int hasBody,
                             double timeoutMs), {
    var fetches = Module.qvFetches || (Module.qvFetches = new Map());
    var target = UTF8ToString(url);
    var entry = {controller: new AbortController(), done: false, timedOut: false, status: 0,
                 statusText: "", finalUrl: "", body: null, error: "", timer: 0};
    fetches.set(id, entry);
    // Names and values as NUL-separated bytes; one byte per character keeps any value's bytes.
    var headers = [];
    var field = [];
    var pending = null;
    for (var i = 0; i < headerLength; ++i) {
        var b = HEAPU8[headerBytes + i];
        if (b !== 0) { field.push(b); continue; }
        var text = "";
        for (var k = 0; k < field.length; k += 4096)
            text += String.fromCharCode.apply(null, field.slice(k, k + 4096));
        field = [];
        if (pending === null) { pending = text; } else { headers.push([pending, text]); pending = null; }
    }
    var where = target;
    try { where = new URL(target).origin; } catch (e) {}
    var finish = function() {
        if (entry.timer) clearTimeout(entry.timer);
        entry.timer = 0;
        entry.done = true;
    };
    var fail = function(error) {
        if (entry.timedOut) {
            entry.error = "Request timed out after " + Math.round(timeoutMs) + " ms";
        } else {
            var message = (error && error.message) ? error.message : String(error);
            // The browser may quote the whole address; the text names only its origin.
            entry.error = "Could not reach " + where + ": " + message.split(target).join(where);
        }
        finish();
    };
    var init = {method: UTF8ToString(method), headers: headers, signal: entry.controller.signal,
                credentials: "omit", cache: "no-store", redirect: "manual"};
    if (hasBody) init.body = HEAPU8.slice(body, body + bodyLength);
    if (timeoutMs > 0) {
        entry.timer = setTimeout(function() {
            entry.timedOut = true;
            entry.controller.abort();
        }, timeoutMs);
    }
    try {
        fetch(target, init).then(function(response) {
            // As the desktop client, no redirect is followed: nothing goes to where it points.
            // A page is not shown a redirect's status or body, so it ends as a network error.
            if (response.type === "opaqueredirect") {
                entry.error = "Redirect from " + where + " not followed";
                finish();
                return undefined;
            }
            entry.status = response.status;
            entry.statusText = response.statusText;
            return response.arrayBuffer().then(function(buffer) {
                entry.body = new Uint8Array(buffer);
                finish();
            });
        }).then(null, fail);
    } catch (e) {
        fail(e);
    }
});

EM_JS(int, qv_fetch_is_done, (int id), {
    var entry = Module.qvFetches && Module.qvFetches.get(id);
    return entry && entry.done ? 1 : 0;
});

// The answer's status and length (-1: it failed); its error or status text left in qvText.
EM_JS(int, qv_fetch_outcome, (int id, int* status, int* timedOut, int* textLength), {
    var entry = Module.qvFetches.get(id);
    HEAP32[status >> 2] = entry.status;
    HEAP32[timedOut >> 2] = entry.timedOut ? 1 : 0;
    Module.qvText = entry.body ? entry.statusText : entry.error;
    HEAP32[textLength >> 2] = lengthBytesUTF8(Module.qvText);
    return entry.body ? entry.body.length : -1;
});

EM_JS(void, qv_fetch_copy_body, (int id, char* out), {
    HEAPU8.set(Module.qvFetches.get(id).body, out);
});

EM_JS(void, qv_fetch_forget, (int id), {
    var fetches = Module.qvFetches;
    var entry = fetches && fetches.get(id);
    if (!entry) return;
    fetches.delete(id);
    if (entry.timer) clearTimeout(entry.timer);
    if (!entry.done) entry.controller.abort();
});

// The scheme and host the browser's own URL parser reads (the parse fetch then uses).
EM_JS(int, qv_url_scheme_and_host, (const char* url), {
    try {
        var parsed = new URL(UTF8ToString(url));
        Module.qvText = parsed.protocol.slice(0, -1) + "\n" + parsed.hostname;
        return lengthBytesUTF8(Module.qvText);
    } catch (e) {
        return -1;
    }
});
// clang-format on

}  // namespace

namespace engine {

namespace {

bool IsLoopbackHost(const std::string& host) {
    // The URL parser has lower-cased the host and written any IPv4 form as four decimals.
    if (host == "localhost" || host == "[::1]")
        return true;
    in_addr address{};
    if (inet_pton(AF_INET, host.c_str(), &address) != 1)
        return false;
    return (ntohl(address.s_addr) >> 24) == 127;
}

// The reason names only scheme and host, never credentials or query text.
bool CheckAddress(std::string_view url, std::string& why) {
    const std::string text(url);
    if (text.find('\0') != std::string::npos) {
        why = "Refused address: it holds a NUL character";
        return false;
    }
    const auto parts = web::TakeJsText(qv_url_scheme_and_host(text.c_str()));
    if (!parts) {
        why = "Refused address: not a valid URL";
        return false;
    }
    const std::size_t split = parts->find('\n');
    const std::string scheme = parts->substr(0, split);
    const std::string host = split == std::string::npos ? "" : parts->substr(split + 1);
    if (scheme == "https")
        return true;
    if (scheme == "http") {
        if (IsLoopbackHost(host))
            return true;
        why = "Refused address http://" + host +
              ": plain http:// is allowed only to loopback hosts (127.0.0.0/8, localhost, [::1]); "
              "use https://";
        return false;
    }
    why = "Refused address " + scheme + "://" + host + ": only https:// addresses are allowed";
    return false;
}

// HTTP/2 answers carry no reason phrase; the status line then takes the standard one.
const char* StandardReason(long status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 410:
            return "Gone";
        case 413:
            return "Content Too Large";
        case 415:
            return "Unsupported Media Type";
        case 422:
            return "Unprocessable Content";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            return "";
    }
}

int NextRequestId() {
    // Ids are shared by every client: the page's table of fetches is one.
    static int next = 0;
    next = next == 0x7fffffff ? 1 : next + 1;
    return next;
}

class FetchRequest;

}  // namespace

struct FetchHttpClient::Core {
    Options Settings;
    // Requests in flight by id, kept alive here so that one dropped by its owner still finishes.
    std::unordered_map<int, std::shared_ptr<FetchRequest>> Active;
    std::vector<int> Finished;  // reused by Poll

    ~Core();
};

namespace {

class FetchRequest final : public HttpRequestBase,
                           public std::enable_shared_from_this<FetchRequest> {
public:
    FetchRequest(std::weak_ptr<FetchHttpClient::Core> core, std::string url, std::string method)
        : HttpRequestBase(std::move(url), std::move(method)), _core(std::move(core)) {}

    ~FetchRequest() override { Forget(); }

    void Send() override;

    void Abort() override {
        if (_state != State::InFlight)
            return;
        auto self = shared_from_this();
        Detach();
        FinishNetworkError("Request aborted", false);
        Forget();
    }
    void Dispose() override {
        Abort();
        _disposed = true;
        Forget();
    }

    // Called by the client once the page says the fetch ended; already detached.
    void Complete() {
        int status = 0;
        int timedOut = 0;
        int textLength = 0;
        const int bodyLength = qv_fetch_outcome(_id, &status, &timedOut, &textLength);
        std::string text = web::TakeJsText(textLength).value_or("");
        _responseCode = status;
        if (bodyLength >= 0) {
            _responseBody.resize(static_cast<std::size_t>(bodyLength));
            if (bodyLength > 0)
                qv_fetch_copy_body(_id, _responseBody.data());
            _httpError = status >= 400;
            if (_httpError) {
                if (text.empty())
                    text = StandardReason(status);
                _error = "HTTP/1.1 " + std::to_string(status) + (text.empty() ? "" : " " + text);
            }
            _state = State::Done;
        } else {
            FinishNetworkError(text.empty() ? "Network error" : std::move(text), timedOut != 0);
        }
        Forget();
    }

    // The client is going away: the fetch cannot continue.
    void Shutdown() {
        if (_state != State::InFlight)
            return;
        FinishNetworkError("HTTP client shut down", false);
        Forget();
    }

    int Id() const { return _id; }

private:
    // Takes the request out of the client; `this` must be kept alive by the caller.
    void Detach() {
        if (auto core = _core.lock(); core && _id != 0)
            core->Active.erase(_id);
    }

    // Drops the page's fetch (aborting it if it still runs).
    void Forget() {
        if (_id != 0) {
            qv_fetch_forget(_id);
            _id = 0;
        }
    }

    std::weak_ptr<FetchHttpClient::Core> _core;

    int _id = 0;
};

void FetchRequest::Send() {
    if (_disposed)
        throw std::runtime_error("HTTP request disposed");
    RequireUnsent();
    _state = State::InFlight;

    if (!IsHttpToken(_method)) {
        FinishNetworkError("Invalid HTTP method \"" + _method + "\"", false);
        return;
    }
    std::string why;
    if (!CheckAddress(_url, why)) {
        FinishNetworkError(why, false);
        return;
    }
    auto core = _core.lock();
    if (!core) {
        FinishNetworkError("HTTP client shut down", false);
        return;
    }

    std::string headerBytes;
    for (const auto& header : _headers) {
        headerBytes += header.Name;
        headerBytes += '\0';
        headerBytes += header.Value;
        headerBytes += '\0';
    }
    // fetch refuses any body on GET and HEAD, even an empty one.
    const bool hasBody = !_body.empty() || (_method != "GET" && _method != "HEAD");
    const double timeout = _timeout > 0.0 ? _timeout : core->Settings.DefaultTimeout;

    _id = NextRequestId();
    qv_fetch_start(_id, _url.c_str(), _method.c_str(), headerBytes.data(),
                   static_cast<int>(headerBytes.size()), _body.data(),
                   static_cast<int>(_body.size()), hasBody ? 1 : 0,
                   timeout > 0.0 ? timeout * 1000.0 : 0.0);
    core->Active.emplace(_id, shared_from_this());
}

}  // namespace

FetchHttpClient::Core::~Core() {
    auto active = std::move(Active);
    Active.clear();
    for (auto& [id, request] : active)
        request->Shutdown();
}

bool IsAllowedHttpAddress(std::string_view url, std::string* why) {
    std::string reason;
    const bool allowed = CheckAddress(url, reason);
    if (why != nullptr)
        *why = allowed ? std::string() : reason;
    return allowed;
}

FetchHttpClient::FetchHttpClient() : FetchHttpClient(Options{}) {}

FetchHttpClient::FetchHttpClient(Options options) : _core(std::make_shared<Core>()) {
    _core->Settings = options;
}

FetchHttpClient::~FetchHttpClient() = default;

std::shared_ptr<IHttpRequest> FetchHttpClient::CreateRequest(std::string url, std::string method) {
    ++_created;
    return std::make_shared<FetchRequest>(_core, std::move(url), std::move(method));
}

void FetchHttpClient::Poll() {
    if (_core->Active.empty())
        return;
    auto& finished = _core->Finished;
    finished.clear();
    for (const auto& [id, request] : _core->Active) {
        if (qv_fetch_is_done(id) != 0)
            finished.push_back(id);
    }
    // In the order they were sent, so answers come back as a frame loop expects.
    std::sort(finished.begin(), finished.end());
    for (const int id : finished) {
        auto it = _core->Active.find(id);
        if (it == _core->Active.end())
            continue;
        std::shared_ptr<FetchRequest> request = std::move(it->second);
        _core->Active.erase(it);
        ++_completed;
        request->Complete();
    }
}

void FetchHttpClient::Step(World&, float) {
    Poll();
}

std::size_t FetchHttpClient::InFlightCount() const {
    return _core->Active.size();
}

}  // namespace engine
