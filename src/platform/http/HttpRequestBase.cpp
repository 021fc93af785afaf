/*
 * Holds the half of a request that does not depend on the transport: the setters check and store
 * what goes out, and FinishNetworkError records a failed outcome. Each setter calls RequireUnsent
 * first, so it works only while _state is still Unsent. The checks come before the store, so a
 * refused value leaves the earlier one in place.
 */
#include "platform/http/HttpRequestBase.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

#include "platform/core/Utf8.h"

namespace engine {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string StatusLineError(std::string_view statusLine, long code) {
    constexpr std::size_t maxBytes = 200;
    if (statusLine.empty())
        return "HTTP error " + std::to_string(code);
    std::string out;
    for (std::size_t i = 0; i < statusLine.size();) {
        const std::size_t length = utf8::SequenceLength(statusLine, i);
        const auto c = static_cast<unsigned char>(statusLine[i]);
        const bool shownAsIs = length > 1 || (length == 1 && (c >= 0x20 || c == '\t') && c != 0x7F);
        // Tested before appending, so a multi-byte character is kept whole or dropped: with 199
        // bytes in out, a 2-byte character would make 201, so the loop ends. The dots come on top
        // of the 200.
        if (out.size() + (shownAsIs ? length : 1) > maxBytes) {
            out += "...";
            break;
        }
        if (shownAsIs)
            out.append(statusLine.substr(i, length));
        else
            out += '?';
        // A broken byte has length 0; stepping by 1 keeps the loop moving.
        i += length == 0 ? 1 : length;
    }
    return out;
}

bool IsHttpToken(std::string_view text) {
    if (text.empty())
        return false;
    for (unsigned char c : text) {
        if (std::isalnum(c))
            continue;
        // strchr also matches the terminator of the list, so NUL needs its own test.
        if (std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != '\0')
            continue;
        return false;
    }
    return true;
}

void HttpRequestBase::SetRequestHeader(std::string_view name, std::string_view value) {
    RequireUnsent();
    if (!IsHttpToken(name))
        throw std::invalid_argument("Invalid HTTP header name: \"" + std::string(name) + "\"");
    // The explicit length 3 keeps the NUL in the set; a view built from the literal alone would
    // end before it.
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        throw std::invalid_argument("Invalid value for HTTP header " + std::string(name));
    for (auto& header : _headers) {
        if (EqualsNoCase(header.Name, name)) {
            header.Value = std::string(value);
            return;
        }
    }
    _headers.push_back({std::string(name), std::string(value)});
}

void HttpRequestBase::SetBody(std::string bytes) {
    RequireUnsent();
    _body = std::move(bytes);
}

void HttpRequestBase::SetTimeout(double seconds) {
    RequireUnsent();
    // Written as a negation so that NaN, for which the comparison is false, is refused too.
    if (!(seconds >= 0.0))
        throw std::out_of_range("HTTP time-out must be 0 or more seconds");
    _timeout = seconds;
}

void HttpRequestBase::RequireUnsent() const {
    if (_state != State::Unsent)
        throw std::runtime_error("HTTP request already sent");
}

void HttpRequestBase::FinishNetworkError(std::string error, bool timedOut) {
    _state = State::Done;
    _networkError = true;
    _timedOut = timedOut;
    _error = std::move(error);
}

}  // namespace engine
