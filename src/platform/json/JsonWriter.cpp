/*
 * Turns values into compact JSON text, either streamed call by call through JsonWriter or built
 * first as a Value tree that Write replays into a writer. Value, container start, Null and
 * RawValue calls pass through BeforeValue, which checks the call against the innermost open frame
 * and adds the comma an array needs; in objects Key adds the comma instead. Strings end in
 * AppendQuoted, floats and doubles in FormatShortest. Text gathers in one string until Take moves
 * it out and resets the writer.
 */
#include "platform/json/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace engine::json {

namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence starting at s[i], or 0 when it is not one
// (overlong forms, surrogates and code points above U+10FFFF are refused).
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
    // The lead byte fixes the length and, for four leads, a narrower range for the second byte.
    // That range alone is enough to refuse the bad forms, so the code point is never computed.
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    // Leads 0xC0 and 0xC1 could only start overlong forms of ASCII, so two-byte sequences begin at
    // 0xC2.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        // After 0xE0 a second byte below 0xA0 would encode something under U+0800, which fits in
        // two bytes; after 0xED one above 0x9F would land in the surrogates from U+D800.
        if (b0 == 0xE0)
            lo = 0xA0;
        if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        // The same idea for four bytes: 0xF0 needs at least 0x90 to reach U+10000, and 0xF4 at
        // most 0x8F to stay within U+10FFFF.
        if (b0 == 0xF0)
            lo = 0x90;
        if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    // Must come before the loop, which reads up to s[i + len - 1] without a check of its own.
    if (i + len > s.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        const unsigned char min = k == 1 ? lo : 0x80;
        const unsigned char max = k == 1 ? hi : 0xBF;
        if (b < min || b > max)
            return 0;
    }
    return len;
}

// Makes the shortest round-trip text read as a JSON float: a whole number gets ".0", also in
// front of an exponent in the store form ("1e+20" -> "1.0e+20").
std::string WithDecimalPoint(const char* begin, const char* end, FloatStyle style) {
    std::string text(begin, end);
    if (text.find('.') != std::string::npos)
        return text;
    // No point so far means a bare integer or a one-digit mantissa with an exponent. For 100000
    // std::to_chars picks "1e+05" as the shorter form, which AlwaysPoint turns into "1.0e+05";
    // PlainDecimal leaves exponent forms alone.
    const auto e = text.find('e');
    if (e == std::string::npos) {
        text += ".0";
    } else if (style == FloatStyle::AlwaysPoint) {
        text.insert(e, ".0");
    }
    return text;
}

// The shortest digits in plain decimal notation: "1.5e-07" -> "0.00000015", "1e+20" ->
// "100000000000000000000.0". The fixed form of std::to_chars would print every digit of the
// binary value ("100000002004087734272"), which reads back the same but is not what people write.
std::string PlainFromScientific(std::string_view scientific) {
    std::string out;
    // The sign is set aside first, so that the zeros and the point go after it.
    if (!scientific.empty() && scientific[0] == '-') {
        out.push_back('-');
        scientific.remove_prefix(1);
    }
    const auto e = scientific.find('e');
    std::string digits;
    for (const char c : scientific.substr(0, e)) {
        if (c != '.')
            digits.push_back(c);
    }
    int exponent = 0;
    // std::from_chars accepts a minus sign but no plus, so a plus is stepped over. The text must
    // contain an 'e', as the scientific format of std::to_chars gives for finite numbers.
    std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+' ? 1 : 0),
                    scientific.data() + scientific.size(), exponent);
    // For "1.5e-07" the digits are "15" and the exponent is -7, so six zeros go between "0." and
    // the digits.
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
        return out;
    }
    // An exponent of n puts n + 1 digits before the point. "1.25e+01" has digits "125" and whole =
    // 2, giving "12.5"; "1e+20" has one digit and whole = 21, so 20 zeros are added, then ".0".
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
        out += ".0";
    } else {
        out.append(digits, 0, whole);
        out.push_back('.');
        out.append(digits, whole);
    }
    return out;
}

// The bounds are converted to F as well, so a float is compared with the float nearest to 1e-7 and
// that value itself still counts as inside. Zero is below the lower bound and needs its own test.
template <typename F>
bool WrittenPlain(F value, FloatStyle style) {
    if (style != FloatStyle::PlainDecimal)
        return false;
    const F magnitude = std::fabs(value);
    return magnitude == F(0) || (magnitude >= static_cast<F>(PlainDecimalMin) &&
                                 magnitude < static_cast<F>(PlainDecimalMax));
}

// Shared by float and double. F must stay the caller's type: widening a float to double first
// would yield the digits that identify the double, such as 0.10000000149011612 for 0.1f.
template <typename F>
std::string FormatShortest(F value, FloatStyle style) {
    if (!std::isfinite(value))
        return "null";
    char buf[64];
    const bool plain = WrittenPlain(value, style);
    const auto [ptr, ec] =
        plain ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific)
              : std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc())
        throw std::runtime_error("cannot format a number");
    if (plain)
        return PlainFromScientific(std::string_view(buf, static_cast<std::size_t>(ptr - buf)));
    return WithDecimalPoint(buf, ptr, style);
}

}  // namespace

void AppendQuoted(std::string& out, std::string_view value) {
    out.push_back('"');
    for (std::size_t i = 0; i < value.size();) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c >= 0x80) {
            const std::size_t len = Utf8SequenceLength(value, i);
            if (len == 0) {
                // Only the one bad byte is skipped, so whatever follows is examined afresh. A
                // cut-off E2 82 before a quote becomes two U+FFFD, and the quote is still escaped.
                out += kReplacement;
                ++i;
            } else {
                out.append(value.substr(i, len));
                i += len;
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 0xF]);
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
        ++i;
    }
    out.push_back('"');
}

std::string QuoteString(std::string_view value) {
    std::string out;
    out.reserve(value.size() + 2);
    AppendQuoted(out, value);
    return out;
}

std::string FormatFloat(float value, FloatStyle style) {
    return FormatShortest(value, style);
}
std::string FormatDouble(double value, FloatStyle style) {
    return FormatShortest(value, style);
}

// Has to run before a value's text is appended and before a new frame is pushed, since it judges
// the value against the enclosing container. It throws before touching the output.
void JsonWriter::BeforeValue() {
    if (_stack.empty()) {
        if (_hasRoot)
            throw std::logic_error("JsonWriter: a second top-level value");
        _hasRoot = true;
        return;
    }
    Frame& top = _stack.back();
    if (top.Kind == Scope::Object) {
        if (!top.KeyPending)
            throw std::logic_error("JsonWriter: object value without a key");
        // Uses up the key, so a second value needs another Key call. No comma here, because Key
        // has already written it.
        top.KeyPending = false;
        return;
    }
    if (!top.First)
        _out.push_back(',');
    top.First = false;
}

void JsonWriter::BeginObject() {
    BeforeValue();
    _out.push_back('{');
    _stack.push_back({Scope::Object});
}

void JsonWriter::EndObject() {
    // A pending key is refused too, as closing then would leave a member without a value.
    if (_stack.empty() || _stack.back().Kind != Scope::Object || _stack.back().KeyPending) {
        throw std::logic_error("JsonWriter: EndObject without an open object");
    }
    _stack.pop_back();
    _out.push_back('}');
}

void JsonWriter::BeginArray() {
    BeforeValue();
    _out.push_back('[');
    _stack.push_back({Scope::Array});
}

void JsonWriter::EndArray() {
    if (_stack.empty() || _stack.back().Kind != Scope::Array) {
        throw std::logic_error("JsonWriter: EndArray without an open array");
    }
    _stack.pop_back();
    _out.push_back(']');
}

void JsonWriter::Key(std::string_view name) {
    if (_stack.empty() || _stack.back().Kind != Scope::Object || _stack.back().KeyPending) {
        throw std::logic_error("JsonWriter: Key outside an object or twice in a row");
    }
    // First is cleared here rather than in BeforeValue, so the comma lands before the name and not
    // between the colon and the value.
    Frame& top = _stack.back();
    if (!top.First)
        _out.push_back(',');
    top.First = false;
    top.KeyPending = true;
    AppendQuoted(_out, name);
    _out.push_back(':');
}

void JsonWriter::Value(bool value) {
    BeforeValue();
    _out += value ? "true" : "false";
}

void JsonWriter::Value(float value) {
    BeforeValue();
    _out += FormatFloat(value, _floatStyle);
}

void JsonWriter::Value(double value) {
    BeforeValue();
    _out += FormatDouble(value, _floatStyle);
}

void JsonWriter::Value(std::string_view value) {
    BeforeValue();
    AppendQuoted(_out, value);
}

void JsonWriter::Null() {
    BeforeValue();
    _out += "null";
}

// Counts as exactly one value for commas and keys, so the text must hold one complete JSON value.
void JsonWriter::RawValue(std::string_view json) {
    BeforeValue();
    _out.append(json);
}

void JsonWriter::WriteInteger(std::int64_t value) {
    BeforeValue();
    // The longest 64-bit integer takes 20 characters, sign included, so the conversion cannot run
    // out of room and ec is not examined.
    char buf[24];
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    _out.append(buf, ptr);
}

void JsonWriter::WriteUnsigned(std::uint64_t value) {
    BeforeValue();
    char buf[24];
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    _out.append(buf, ptr);
}

// Also drops any open containers, without checking that the text is complete; Complete must be
// asked beforehand. The float style is kept.
std::string JsonWriter::Take() {
    std::string out = std::move(_out);
    _out.clear();
    _stack.clear();
    _hasRoot = false;
    return out;
}

// Linear search by key; a replaced member keeps its position in the output. The returned reference
// lasts only until a later insertion makes the vector reallocate.
Value& Value::Set(std::string_view key, Value value) {
    auto* object = std::get_if<Object>(&_v);
    if (object == nullptr)
        throw std::logic_error("json::Value::Set on a non-object");
    for (auto& [k, v] : *object) {
        if (k == key) {
            v = std::move(value);
            return v;
        }
    }
    object->emplace_back(std::string(key), std::move(value));
    return object->back().second;
}

Value& Value::Push(Value value) {
    auto* array = std::get_if<Array>(&_v);
    if (array == nullptr)
        throw std::logic_error("json::Value::Push on a non-array");
    array->push_back(std::move(value));
    return array->back();
}

// Recurses once per nesting level. Containers need their own branches because the writer has no
// Value overload for them; scalars, null included, resolve to the matching overload.
void Value::Write(JsonWriter& writer) const {
    std::visit(
        [&writer](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Array>) {
                writer.BeginArray();
                for (const auto& item : v)
                    item.Write(writer);
                writer.EndArray();
            } else if constexpr (std::is_same_v<T, Object>) {
                writer.BeginObject();
                for (const auto& [key, item] : v) {
                    writer.Key(key);
                    item.Write(writer);
                }
                writer.EndObject();
            } else {
                writer.Value(v);
            }
        },
        _v);
}

std::string Value::Dump() const {
    JsonWriter writer;
    Write(writer);
    return writer.Take();
}

}  // namespace engine::json
