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

namespace {

// The length of the well-formed UTF-8 sequence starting at `i`; 0 when none starts there.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80)
        return 1;
    if (c < 0xC2 || c > 0xF4)
        return 0;
    const std::size_t length = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 0;
    }
    // Overlong forms, UTF-16 surrogates and values past U+10FFFF.
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) ||
        (c == 0xF0 && second < 0x90) || (c == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

}  // namespace

std::string StatusLineError(std::string_view statusLine, long code) {
    constexpr std::size_t maxBytes = 200;
    if (statusLine.empty())
        return "HTTP error " + std::to_string(code);
    std::string out;
    for (std::size_t i = 0; i < statusLine.size();) {
        const std::size_t length = Utf8SequenceLength(statusLine, i);
        const auto c = static_cast<unsigned char>(statusLine[i]);
        const bool shownAsIs = length > 1 || (length == 1 && (c >= 0x20 || c == '\t') && c != 0x7F);
        if (out.size() + (shownAsIs ? length : 1) > maxBytes) {
            out += "...";
            break;
        }
        if (shownAsIs)
            out.append(statusLine.substr(i, length));
        else
            out += '?';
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
