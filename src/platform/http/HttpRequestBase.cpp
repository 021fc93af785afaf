#include "platform/http/HttpRequestBase.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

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
    std::size_t i = 0;
    while (i < statusLine.size()) {
        const auto c = static_cast<unsigned char>(statusLine[i]);
        // The length of the well-formed UTF-8 sequence starting here; 0 when it is not one.
        std::size_t length = c < 0x80                 ? 1
                             : c >= 0xC2 && c <= 0xF4 ? (c < 0xE0   ? 2
                                                         : c < 0xF0 ? 3
                                                                    : 4)
                                                      : 0;
        if (i + length > statusLine.size())
            length = 0;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(statusLine[i + k]) & 0xC0) != 0x80)
                length = 0;
        }
        if (length > 1) {
            // Overlong forms, UTF-16 surrogates and values past U+10FFFF.
            const auto second = static_cast<unsigned char>(statusLine[i + 1]);
            if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) ||
                (c == 0xF0 && second < 0x90) || (c == 0xF4 && second > 0x8F))
                length = 0;
        }
        const bool control = length == 1 && ((c < 0x20 && c != '\t') || c == 0x7F);
        const std::size_t shown = length == 0 || control ? 1 : length;
        if (out.size() + shown > maxBytes) {
            out += "...";
            break;
        }
        if (length == 0 || control)
            out += '?';
        else
            out.append(statusLine.substr(i, length));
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
