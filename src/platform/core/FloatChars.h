// Shortest round-trip text of floats and doubles, and strict reading of it, from the C library
// alone: what std::to_chars / std::from_chars give for floating point, for standard libraries
// that lack them (the browser build's libc++ 14 reaches them through cmake/web/include/charconv).
// Slower than a dedicated algorithm; meant for files and events, not for inner loops.
#pragma once

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace engine::floatchars {

enum class Form { Shortest, Scientific, Fixed };

struct Result {
    char* Ptr;
    std::errc Ec;
};

namespace detail {

inline float ReadBack(const char* text, float) {
    return std::strtof(text, nullptr);
}
inline double ReadBack(const char* text, double) {
    return std::strtod(text, nullptr);
}

/// The digits of "d.ddde±X" and its exponent.
inline void SplitScientific(const char* text, std::string& digits, int& exponent) {
    const char* e = std::strchr(text, 'e');
    digits.clear();
    for (const char* c = text; c < e; ++c) {
        if (*c >= '0' && *c <= '9')
            digits.push_back(*c);
    }
    exponent = std::atoi(e + 1);
}

/// Moves `digits` x 10^exponent one unit of its last digit up or down, keeping the count of
/// digits (999 up is 100 one exponent higher; 100 down is 999 one exponent lower).
inline void StepLastDigit(std::string& digits, int& exponent, bool up) {
    std::size_t i = digits.size();
    while (i-- > 0) {
        char& d = digits[i];
        if (up ? d != '9' : d != '0') {
            d = static_cast<char>(d + (up ? 1 : -1));
            break;
        }
        d = up ? '0' : '9';
    }
    if (up && digits.find_first_not_of('0') == std::string::npos) {
        digits[0] = '1';
        ++exponent;
    } else if (!up && digits[0] == '0') {
        digits = digits.substr(1) + '9';
        --exponent;
    }
}

/// The fewest significant digits that read back to `value` (finite, not zero, positive), and
/// the decimal exponent of the first: value ~ d.ddd x 10^exponent. Of the texts of that length
/// that read back, the one nearest to `value`. That is the correctly rounded one when it reads
/// back; when it does not, the text one unit away on value's other side still may, as the
/// interval that reads back to a float need not be centred on it.
template <typename F>
void ShortestDigits(F value, std::string& digits, int& exponent) {
    constexpr int MaxDigits = sizeof(F) == 4 ? 9 : 17;
    char text[64];
    for (int precision = 1; precision <= MaxDigits; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision - 1, static_cast<double>(value));
        SplitScientific(text, digits, exponent);
        const F rounded = ReadBack(text, F{});
        if (precision == MaxDigits || rounded == value)
            break;
        std::string other = digits;
        int otherExponent = exponent;
        StepLastDigit(other, otherExponent, rounded < value);
        std::snprintf(text, sizeof text, "%c.%se%d", other[0], other.c_str() + 1, otherExponent);
        if (ReadBack(text, F{}) == value) {
            digits = std::move(other);
            exponent = otherExponent;
            break;
        }
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
}

inline std::string ScientificText(const std::string& digits, int exponent) {
    std::string out(1, digits[0]);
    if (digits.size() > 1)
        out += "." + digits.substr(1);
    out += exponent < 0 ? "e-" : "e+";
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10)
        out += '0';
    out += std::to_string(magnitude);
    return out;
}

/// `value` (positive) in fixed notation with the shortest digits. A whole number longer than its
/// digits is written exactly: every text of that length reads back, and the exact one is closest.
inline std::string FixedText(double value, const std::string& digits, int exponent) {
    const int count = static_cast<int>(digits.size());
    if (exponent < 0)
        return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    if (count <= exponent + 1) {
        char text[400];
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    return digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
           digits.substr(static_cast<std::size_t>(exponent + 1));
}

inline Result Copy(char* first, char* last, const std::string& text) {
    if (static_cast<std::size_t>(last - first) < text.size())
        return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

}  // namespace detail

/// The shortest text that reads back to `value`: in the form asked for, or (Shortest) the fixed
/// or scientific one, whichever is shorter (fixed on a tie), as std::to_chars writes them.
template <typename F>
Result ToChars(char* first, char* last, F value, Form form = Form::Shortest) {
    std::string text = std::signbit(value) ? "-" : "";
    if (std::isnan(value)) {
        text += "nan";
    } else if (std::isinf(value)) {
        text += "inf";
    } else if (value == F(0)) {
        text += form == Form::Scientific ? "0e+00" : "0";
    } else {
        std::string digits;
        int exponent = 0;
        detail::ShortestDigits(std::fabs(value), digits, exponent);
        const std::string scientific = detail::ScientificText(digits, exponent);
        if (form == Form::Scientific) {
            text += scientific;
        } else {
            const std::string fixed =
                detail::FixedText(static_cast<double>(std::fabs(value)), digits, exponent);
            text += form == Form::Fixed || fixed.size() <= scientific.size() ? fixed : scientific;
        }
    }
    return detail::Copy(first, last, text);
}

/// Reads a decimal number as std::from_chars does in its general format: an optional minus, digits
/// with an optional point, an optional exponent, or "inf", "infinity", "nan" (any case); no
/// leading space or plus. Nothing matched: invalid_argument, `value` untouched; a number beyond the
/// type's range: result_out_of_range.
template <typename F>
Result FromChars(const char* first, const char* last, F& value) {
    const char* p = first;
    if (p < last && *p == '-')
        ++p;
    const auto matchWord = [&](const char* word) {
        const std::size_t n = std::strlen(word);
        if (static_cast<std::size_t>(last - p) < n)
            return false;
        for (std::size_t i = 0; i < n; ++i) {
            const char c = p[i] >= 'A' && p[i] <= 'Z' ? static_cast<char>(p[i] - 'A' + 'a') : p[i];
            if (c != word[i])
                return false;
        }
        return true;
    };
    const char* end = nullptr;
    if (matchWord("infinity")) {
        end = p + 8;
    } else if (matchWord("inf") || matchWord("nan")) {
        end = p + 3;
    } else {
        const char* q = p;
        bool any = false;
        while (q < last && *q >= '0' && *q <= '9') {
            ++q;
            any = true;
        }
        if (q < last && *q == '.') {
            ++q;
            while (q < last && *q >= '0' && *q <= '9') {
                ++q;
                any = true;
            }
        }
        if (!any)
            return {const_cast<char*>(first), std::errc::invalid_argument};
        end = q;
        if (q < last && (*q == 'e' || *q == 'E')) {
            const char* r = q + 1;
            if (r < last && (*r == '+' || *r == '-'))
                ++r;
            if (r < last && *r >= '0' && *r <= '9') {
                while (r < last && *r >= '0' && *r <= '9')
                    ++r;
                end = r;
            }
        }
    }
    const std::string text(first, end);
    errno = 0;
    const F read = detail::ReadBack(text.c_str(), F{});
    if (errno == ERANGE && (std::isinf(read) || read == F(0)))
        return {const_cast<char*>(end), std::errc::result_out_of_range};
    value = read;
    return {const_cast<char*>(end), std::errc()};
}

}  // namespace engine::floatchars
