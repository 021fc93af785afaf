// What every client's request keeps and checks the same way, whatever carries it: the headers
// (token names, no CR, LF or NUL in values, a name set again replaced in place without regard to
// case, the order kept), the body and the time-out (fixed once sent) and the outcome. A client's
// request adds its transport: Send, Abort and Dispose, and how an exchange ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/http/IHttpClient.h"

namespace engine {

/// RFC 9110 token characters: what a method or a header name may hold.
bool IsHttpToken(std::string_view text);
/// ASCII comparison without case, as header names compare.
bool EqualsNoCase(std::string_view a, std::string_view b);
/// The error text of an HTTP error: the answer's status line as it came when it is a clean line
/// (valid UTF-8, no control characters but tabs, at most 200 bytes), else with each control
/// character and broken UTF-8 byte shown as '?', cut after 200 bytes with "..."; "HTTP error CODE"
/// when there is none. The status line is the peer's text and goes into log lines.
std::string StatusLineError(std::string_view statusLine, long code);

class HttpRequestBase : public IHttpRequest {
public:
    HttpRequestBase(std::string url, std::string method)
        : _url(std::move(url)), _method(std::move(method)) {}

    const std::string& Url() const final { return _url; }
    const std::string& Method() const final { return _method; }

    void SetRequestHeader(std::string_view name, std::string_view value) final;
    const std::vector<HttpHeader>& RequestHeaders() const final { return _headers; }

    void SetBody(std::string bytes) final;
    const std::string& Body() const final { return _body; }

    void SetTimeout(double seconds) final;

    bool IsSent() const final { return _state != State::Unsent; }
    bool IsDone() const final { return _state == State::Done; }
    bool IsNetworkError() const final { return _networkError; }
    bool IsHttpError() const final { return _httpError; }
    bool IsTimedOut() const final { return _timedOut; }
    long ResponseCode() const final { return _responseCode; }
    const std::string& ResponseBody() const final { return _responseBody; }
    const std::string& Error() const final { return _error; }

protected:
    enum class State { Unsent, InFlight, Done };

    /// std::runtime_error once the request has been sent.
    void RequireUnsent() const;
    /// Ends the exchange below HTTP with `error`.
    void FinishNetworkError(std::string error, bool timedOut);

    std::string _url;
    std::string _method;
    std::vector<HttpHeader> _headers;
    std::string _body;
    /// Seconds; 0 takes the client's default.
    double _timeout = 0.0;

    State _state = State::Unsent;
    bool _disposed = false;
    bool _networkError = false;
    bool _httpError = false;
    bool _timedOut = false;
    long _responseCode = 0;
    std::string _responseBody;
    std::string _error;
};

}  // namespace engine
