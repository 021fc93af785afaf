/*
 * Runs HTTP requests through one libcurl multi handle without blocking. Send checks the address,
 * sets up an easy handle and adds it to the multi handle; the transfer moves on only when Poll, or
 * Step which calls it, is run. libcurl then feeds the body and header callbacks, and Poll passes
 * each finished transfer to its request's Complete. Core is the shared state: it holds the multi
 * handle and keeps requests in flight alive, while requests refer back to it weakly and so may
 * outlive the client. No locks guard it, so the client and its requests belong on one thread.
 */
#include "platform/http/CurlHttpClient.h"

#include "platform/http/HttpRequestBase.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace engine {

namespace {

void EnsureCurlInitialized() {
    static std::once_flag once;
    // If the initialisation throws, call_once does not count it as done, and the next call tries
    // again.
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            throw std::runtime_error("libcurl could not be initialized");
        }
    });
}

bool IsLoopbackHost(const std::string& host) {
    if (EqualsNoCase(host, "localhost") || host == "[::1]")
        return true;
    in_addr address{};
    if (inet_pton(AF_INET, host.c_str(), &address) != 1)
        return false;
    return (ntohl(address.s_addr) >> 24) == 127;
}

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// Copies the part and frees libcurl's string. A part that is absent and one that cannot be read
// both come back as an empty string.
std::string GetPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr)
        return {};
    std::string result(text);
    curl_free(text);
    return result;
}

// Parses with libcurl's own parser (the same parse the transfer then uses) and applies the
// address rule. The reason names only scheme and host, never credentials or query text.
UrlHandle ParseAllowedUrl(std::string_view url, std::string& why) {
    const std::string text(url);
    UrlHandle handle(curl_url());
    if (!handle) {
        why = "Refused address: out of memory";
        return nullptr;
    }
    // Has to be checked before parsing: c_str() ends at the first NUL for libcurl, so the rest of
    // the address would be dropped silently.
    if (text.find('\0') != std::string::npos) {
        why = "Refused address: it holds a NUL character";
        return nullptr;
    }
    // With no flags set, libcurl guesses no scheme, so an address without one is refused here.
    if (const CURLUcode rc = curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0);
        rc != CURLUE_OK) {
        why = std::string("Refused address: not a valid URL (") + curl_url_strerror(rc) + ")";
        return nullptr;
    }
    const std::string scheme = GetPart(handle.get(), CURLUPART_SCHEME);
    const std::string host = GetPart(handle.get(), CURLUPART_HOST);
    if (scheme == "https")
        return handle;
    if (scheme == "http") {
        if (IsLoopbackHost(host))
            return handle;
        why = "Refused address http://" + host +
              ": plain http:// is allowed only to loopback hosts (127.0.0.0/8, localhost, [::1]); "
              "use https://";
        return nullptr;
    }
    why = "Refused address " + scheme + "://" + host + ": only https:// addresses are allowed";
    return nullptr;
}

class CurlRequest;

}  // namespace

// Owned by the client through a shared_ptr. Requests hold only a weak_ptr, since a strong one
// would form a cycle with Active and keep both alive.
struct CurlHttpClient::Core {
    CURLM* Multi = nullptr;
    Options Settings;
    // Requests in flight, kept alive here so that one dropped by its owner still finishes.
    std::unordered_map<CURL*, std::shared_ptr<CurlRequest>> Active;

    ~Core();
};

namespace {

// One request with its own easy handle, which exists from Send until the request finishes. It has
// to be owned by a shared_ptr, because Send and Abort call shared_from_this.
class CurlRequest final : public HttpRequestBase, public std::enable_shared_from_this<CurlRequest> {
public:
    CurlRequest(std::weak_ptr<CurlHttpClient::Core> core, std::string url, std::string method)
        : HttpRequestBase(std::move(url), std::move(method)), _core(std::move(core)) {}

    // No detaching is needed here: while the transfer is attached, Active holds a reference, so
    // this cannot run.
    ~CurlRequest() override { Release(); }

    void Send() override;
    void Abort() override {
        if (_state != State::InFlight)
            return;
        // Detach erases the entry in Active, which may be the last reference; self keeps the
        // object alive for the calls after it.
        auto self = shared_from_this();
        Detach();
        FinishNetworkError("Request aborted", false);
        Release();
    }
    // Unlike Abort, this also bars a later Send, which throws once _disposed is set. Calling it
    // twice does no harm.
    void Dispose() override {
        Abort();
        _disposed = true;
        Release();
    }

    // Called by the client when libcurl reports the transfer finished; already detached.
    void Complete(CURLcode result) {
        long code = 0;
        curl_easy_getinfo(_easy, CURLINFO_RESPONSE_CODE, &code);
        // libcurl keeps what it made of a status line it could not read (0, or stray digits) and
        // may end such a transfer as done: that is no status code, and no answer a caller may
        // take for a success.
        if (code < 100 || code > 999)
            code = 0;
        _responseCode = code;
        if (result == CURLE_OK && code == 0) {
            FinishNetworkError("Invalid HTTP answer: no status code", false);
        } else if (result == CURLE_OK) {
            // A 404 is still a completed exchange: the state becomes Done, with the error text
            // taken from the status line. Redirects such as 302 are below 400 and do not count as
            // errors.
            _httpError = code >= 400;
            if (_httpError)
                _error = StatusLineError(_statusLine, code);
            _state = State::Done;
        } else {
            // The error buffer holds the more exact text, but libcurl does not fill it for every
            // failure; the general text for the code stands in then.
            const std::string detail =
                _errorBuffer[0] != '\0' ? std::string(_errorBuffer) : curl_easy_strerror(result);
            FinishNetworkError(detail, result == CURLE_OPERATION_TIMEDOUT);
        }
        Release();
    }

    // The client is going away: the transfer cannot continue.
    void Shutdown() {
        if (_state != State::InFlight)
            return;
        FinishNetworkError("HTTP client shut down", false);
        Release();
    }

private:
    // Takes the transfer out of the client; `this` must be kept alive by the caller.
    void Detach() {
        // Once the client is gone the lock fails and there is nothing to detach from.
        if (auto core = _core.lock(); core && _easy != nullptr) {
            curl_multi_remove_handle(core->Multi, _easy);
            core->Active.erase(_easy);
        }
    }

    // Frees the easy handle first, as it still points at the header list and the parsed URL.
    // Pointers are cleared, so repeated calls are harmless.
    void Release() {
        if (_easy != nullptr) {
            curl_easy_cleanup(_easy);
            _easy = nullptr;
        }
        if (_headerList != nullptr) {
            curl_slist_free_all(_headerList);
            _headerList = nullptr;
        }
        _parsedUrl.reset();
    }

    bool Configure(const CurlHttpClient::Options& settings);

    // Runs inside Poll and may be called many times for one body. libcurl takes any return value
    // other than the full size as a failure and ends the transfer.
    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<CurlRequest*>(user);
        self->_responseBody.append(data, size * count);
        return size * count;
    }
    // Keeps the status line of the answer: the first line of each answer (an interim 1xx one,
    // then the final one). A header line that merely starts with "HTTP/" is not one.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<CurlRequest*>(user);
        std::string_view line(data, size * count);
        if (self->_atStatusLine) {
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
                line.remove_suffix(1);
            self->_statusLine = std::string(line);
            self->_atStatusLine = false;
        } else if (line == "\r\n" || line == "\n") {
            // The end of an answer's headers: another answer follows only an interim one.
            long code = 0;
            // After "HTTP/1.1 100 Continue" and its blank line the code is 100, so the next line
            // is taken as a status line and replaces the stored one. After a 200 the flag stays
            // false, and trailers are not mistaken for one.
            curl_easy_getinfo(self->_easy, CURLINFO_RESPONSE_CODE, &code);
            self->_atStatusLine = code >= 100 && code < 200;
        }
        return size * count;
    }

    std::weak_ptr<CurlHttpClient::Core> _core;
    std::string _statusLine;
    // Starts true because the first header line libcurl delivers is a status line.
    bool _atStatusLine = true;

    CURL* _easy = nullptr;
    curl_slist* _headerList = nullptr;
    UrlHandle _parsedUrl;
    // libcurl writes here during the transfer, so the buffer has to live as long as the easy
    // handle.
    char _errorBuffer[CURL_ERROR_SIZE] = {};
};

// Copies the settings and the request's fields onto the easy handle. On failure it has already
// recorded the error, and Send only has to release.
bool CurlRequest::Configure(const CurlHttpClient::Options& settings) {
    const double timeout = _timeout > 0.0 ? _timeout : settings.DefaultTimeout;
    // The request's own timeout wins when it is above zero. The connect limit never exceeds a
    // positive total: with 5 s in total and 10 s to connect, both become 5000 ms. A total of 0
    // means no limit to libcurl.
    const auto timeoutMs = static_cast<long>(timeout * 1000.0);
    const auto connectMs =
        static_cast<long>(std::min(settings.ConnectTimeout, timeout > 0.0 ? timeout : 1e9) * 1000);

    bool hasContentType = false;
    bool hasExpect = false;
    for (const auto& header : _headers) {
        // In libcurl's header list "Name;" sends a header with an empty value, whereas "Name:"
        // removes it. The two default headers below are suppressed with that second form.
        const std::string line =
            header.Value.empty() ? header.Name + ";" : header.Name + ": " + header.Value;
        _headerList = curl_slist_append(_headerList, line.c_str());
        hasContentType = hasContentType || EqualsNoCase(header.Name, "Content-Type");
        hasExpect = hasExpect || EqualsNoCase(header.Name, "Expect");
    }
    // libcurl would add a form content type to a POST and may hold the body back for
    // "100-continue"; the caller's headers are the whole story.
    if (!hasContentType)
        _headerList = curl_slist_append(_headerList, "Content-Type:");
    if (!hasExpect)
        _headerList = curl_slist_append(_headerList, "Expect:");

    const bool sendsBody =
        !_body.empty() || _method == "POST" || _method == "PUT" || _method == "PATCH";

    CURLcode rc = CURLE_OK;
    // Stops at the first failure and keeps its code, so one check at the end covers every option.
    // curl_easy_setopt is variadic and converts nothing: numbers must be passed as long (1L) or
    // curl_off_t, as the option demands.
    auto set = [&](CURLoption option, auto value) {
        if (rc == CURLE_OK)
            rc = curl_easy_setopt(_easy, option, value);
    };
    set(CURLOPT_CURLU, _parsedUrl.get());
    set(CURLOPT_ERRORBUFFER, _errorBuffer);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    // Through a proxy, its CONNECT answer ("HTTP/1.1 200 Connection established") must not be
    // taken for the peer's status line.
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    // Without a file, libcurl's default certificate store applies.
    if (!settings.CaFile.empty())
        set(CURLOPT_CAINFO, settings.CaFile.c_str());
    set(CURLOPT_NOPROXY, "127.0.0.0/8,localhost,::1");
    set(CURLOPT_TIMEOUT_MS, timeoutMs);
    set(CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    set(CURLOPT_HTTPHEADER, _headerList);
    set(CURLOPT_WRITEFUNCTION, &CurlRequest::OnBody);
    set(CURLOPT_WRITEDATA, this);
    set(CURLOPT_HEADERFUNCTION, &CurlRequest::OnHeader);
    set(CURLOPT_HEADERDATA, this);
    if (_method == "GET" && _body.empty()) {
        set(CURLOPT_HTTPGET, 1L);
    } else if (_method == "HEAD") {
        set(CURLOPT_NOBODY, 1L);
    } else {
        // CUSTOMREQUEST changes only the method word; the body options decide how libcurl sends. A
        // PUT with an empty body still sends length 0, while a DELETE without one sends no body at
        // all. POSTFIELDS does not copy, so _body must stay unchanged until the transfer ends.
        if (_method != "POST")
            set(CURLOPT_CUSTOMREQUEST, _method.c_str());
        if (sendsBody) {
            set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(_body.size()));
            set(CURLOPT_POSTFIELDS, _body.data());
        }
    }
    if (rc != CURLE_OK) {
        FinishNetworkError(
            std::string("HTTP request could not be prepared: ") + curl_easy_strerror(rc), false);
        return false;
    }
    return true;
}

// Throws for a disposed request; later failures, such as a bad method, a refused address or a
// failed setup, are recorded on the request as network errors.
void CurlRequest::Send() {
    if (_disposed)
        throw std::runtime_error("HTTP request disposed");
    RequireUnsent();
    _state = State::InFlight;

    if (!IsHttpToken(_method)) {
        FinishNetworkError("Invalid HTTP method \"" + _method + "\"", false);
        return;
    }
    std::string why;
    _parsedUrl = ParseAllowedUrl(_url, why);
    if (!_parsedUrl) {
        FinishNetworkError(why, false);
        return;
    }
    // The strong reference keeps the client's core alive until Send returns.
    auto core = _core.lock();
    if (!core) {
        FinishNetworkError("HTTP client shut down", false);
        Release();
        return;
    }
    _easy = curl_easy_init();
    if (_easy == nullptr) {
        FinishNetworkError("HTTP request could not be prepared: out of memory", false);
        Release();
        return;
    }
    if (!Configure(core->Settings)) {
        Release();
        return;
    }
    // Adding the handle sends nothing yet; the first Poll after it starts the transfer.
    if (const CURLMcode rc = curl_multi_add_handle(core->Multi, _easy); rc != CURLM_OK) {
        FinishNetworkError(std::string("HTTP request could not start: ") + curl_multi_strerror(rc),
                           false);
        Release();
        return;
    }
    // From here the request lives until it completes, is aborted or the client goes, even if the
    // caller drops it. Poll finds it again by the easy handle.
    core->Active.emplace(_easy, shared_from_this());
}

}  // namespace

// Handles are removed here because the requests' weak references have already expired and their
// own Detach would do nothing. They must be out of the multi handle before Shutdown frees them,
// and the multi handle is cleaned up last. Multi is null if the constructor failed to create it.
CurlHttpClient::Core::~Core() {
    auto active = std::move(Active);
    Active.clear();
    for (auto& [easy, request] : active) {
        curl_multi_remove_handle(Multi, easy);
        request->Shutdown();
    }
    active.clear();
    if (Multi != nullptr)
        curl_multi_cleanup(Multi);
}

// Applies the same parse and rule as Send, so a caller can test an address without making a
// request. On success *why is cleared.
bool IsAllowedHttpAddress(std::string_view url, std::string* why) {
    EnsureCurlInitialized();
    std::string reason;
    const bool allowed = ParseAllowedUrl(url, reason) != nullptr;
    if (why != nullptr)
        *why = allowed ? std::string() : reason;
    return allowed;
}

CurlHttpClient::CurlHttpClient() : CurlHttpClient(Options{}) {}

CurlHttpClient::CurlHttpClient(Options options) : _core(std::make_shared<Core>()) {
    EnsureCurlInitialized();
    _core->Settings = std::move(options);
    _core->Multi = curl_multi_init();
    if (_core->Multi == nullptr)
        throw std::runtime_error("libcurl multi handle could not be made");
}

CurlHttpClient::~CurlHttpClient() = default;

// Nothing is checked or sent yet; a bad method or address shows up only at Send.
std::shared_ptr<IHttpRequest> CurlHttpClient::CreateRequest(std::string url, std::string method) {
    ++_created;
    return std::make_shared<CurlRequest>(_core, std::move(url), std::move(method));
}

void CurlHttpClient::Poll() {
    if (_core->Active.empty())
        return;
    int running = 0;
    // Does what can be done now and returns without waiting, so progress depends on how often Poll
    // runs.
    curl_multi_perform(_core->Multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(_core->Multi, &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        // Both values are copied out first, because the message is no longer valid once its handle
        // has been removed from the multi handle.
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        auto it = _core->Active.find(easy);
        if (it == _core->Active.end())
            continue;
        // Holds the request through Complete, as the map's reference may be the last. The entry is
        // erased before Complete runs, so the request no longer counts as in flight by then.
        std::shared_ptr<CurlRequest> request = std::move(it->second);
        _core->Active.erase(it);
        curl_multi_remove_handle(_core->Multi, easy);
        ++_completed;
        request->Complete(result);
    }
}

// The world and the time step play no part; transfers follow real time.
void CurlHttpClient::Step(World&, float) {
    Poll();
}

std::size_t CurlHttpClient::InFlightCount() const {
    return _core->Active.size();
}

}  // namespace engine
