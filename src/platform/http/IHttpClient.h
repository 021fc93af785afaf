// HTTP requests that run beside the frame loop: a client makes request objects, the caller fills
// and sends one, then reads its outcome once IsDone() turns true. Nothing here blocks a frame.
//
// Usage, from a routine:
//     auto request = http.CreateRequest("https://host/ev", "POST");
//     request->SetRequestHeader("Content-Type", "application/json");
//     request->SetBody(json);
//     request->Send();
//     co_await engine::WaitUntil{[&] { return request->IsDone(); }};
//     if (request->IsNetworkError() || request->IsHttpError()) use(request->Error());
//     else use(request->ResponseBody());
//
// Addresses must be https://, except loopback hosts (127.0.0.0/8, localhost, [::1]) which may use
// plain http:// for development. Any other address fails at Send() with a network error and an
// error text saying why; nothing goes out. Certificates and host names are always verified.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

/// One request header, as set.
struct HttpHeader {
    std::string Name;
    std::string Value;
};

/// One HTTP exchange, made unsent by IHttpClient::CreateRequest. Main thread only.
///
/// Life: unsent -> in flight (Send) -> done (answered, failed, timed out or aborted). A request
/// that is in flight keeps running when its last owner lets go of it; it then finishes unobserved.
/// Dispose() stops it if it still runs and frees its connection resources.
class IHttpRequest {
public:
    virtual ~IHttpRequest() = default;

    virtual const std::string& Url() const = 0;
    virtual const std::string& Method() const = 0;

    /// Adds a header. Headers go out in the order they were first set; setting a name again
    /// (compared without case) replaces its value in place. A name that is not an HTTP token,
    /// or a value holding CR, LF or NUL, throws std::invalid_argument; after Send(),
    /// std::runtime_error.
    virtual void SetRequestHeader(std::string_view name, std::string_view value) = 0;
    virtual const std::vector<HttpHeader>& RequestHeaders() const = 0;

    /// The request body, sent byte for byte. Throws std::runtime_error after Send().
    virtual void SetBody(std::string bytes) = 0;
    virtual const std::string& Body() const = 0;

    /// Seconds of real time the whole exchange may take before the client fails it with a network
    /// error; 0 uses the client's default. Throws std::runtime_error after Send().
    virtual void SetTimeout(double seconds) = 0;

    /// Starts the exchange. A request is sent once: a second Send(), or Send() after Dispose(),
    /// throws std::runtime_error. A refused address makes the request done at once.
    virtual void Send() = 0;
    /// Stops a request in flight: it becomes done with a network error "Request aborted".
    /// Does nothing to a request that is unsent or already done.
    virtual void Abort() = 0;
    /// Stops the request if it still runs and releases its resources; the outcome stays readable.
    virtual void Dispose() = 0;

    /// True once the request has been sent.
    virtual bool IsSent() const = 0;
    /// True once the exchange has ended, whichever way.
    virtual bool IsDone() const = 0;
    /// The exchange failed below HTTP: refused address, no connection, TLS failure, time-out,
    /// abort, an answer without a status code.
    virtual bool IsNetworkError() const = 0;
    /// An answer arrived with a status code of 400 or more.
    virtual bool IsHttpError() const = 0;
    /// True when the client's time-out ended the exchange (also a network error).
    virtual bool IsTimedOut() const = 0;
    /// The answer's status code; 0 until one arrives.
    virtual long ResponseCode() const = 0;
    /// The whole answer body, buffered.
    virtual const std::string& ResponseBody() const = 0;
    /// Why the request failed: the transport's message, or the answer's status line
    /// ("HTTP/1.1 404 Not Found"; control characters and broken UTF-8 shown as '?', cut after
    /// 200 bytes); empty on success. One line, fit for the log.
    virtual const std::string& Error() const = 0;
};

/// Maker of requests (the Platform's `Http` service).
class IHttpClient {
public:
    virtual ~IHttpClient() = default;

    /// A new, unsent request. The method is sent as given ("GET", "POST", ...).
    virtual std::shared_ptr<IHttpRequest> CreateRequest(std::string url, std::string method) = 0;
};

/// True for addresses a request may go to: https://, or http:// to a loopback host.
/// On false, `why` (when given) receives the reason as an error text.
bool IsAllowedHttpAddress(std::string_view url, std::string* why = nullptr);

}  // namespace engine
