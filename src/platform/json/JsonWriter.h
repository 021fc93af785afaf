// Exact compact JSON writing for the files and request bodies whose bytes matter: members in the
// order written, fixed string escapes, shortest round-trip numbers. nlohmann::json reads them back.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine::json {

/// How floats are written. Both give the shortest text that reads back as the same value.
/// AlwaysPoint (the store files): the shortest form, always with a point ("3.0", "1.0e+20").
/// PlainDecimal (event value texts, read by people): plain decimal notation with ".0" for whole
/// numbers over PlainDecimalMin <= |x| < PlainDecimalMax ("100000.0", "0.0001", "0.0000001");
/// beyond that range, which no play time reaches, the shortest exponent form ("1e+21").
enum class FloatStyle { AlwaysPoint, PlainDecimal };

/// The magnitudes that PlainDecimal writes without an exponent (zero is written "0.0").
inline constexpr double PlainDecimalMin = 1e-7;
inline constexpr double PlainDecimalMax = 1e21;

/// Streaming writer of one compact JSON text. Misuse (a value without a key inside an object,
/// unbalanced ends, a second top-level value) throws std::logic_error.
class JsonWriter {
public:
    explicit JsonWriter(FloatStyle floatStyle = FloatStyle::AlwaysPoint)
        : _floatStyle(floatStyle) {}

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    /// Member name of the next value; only inside an object.
    void Key(std::string_view name);

    void Value(bool value);
    void Value(float value);
    void Value(double value);
    void Value(std::string_view value);
    void Value(const std::string& value) { Value(std::string_view(value)); }
    void Value(const char* value) { Value(std::string_view(value)); }
    void Value(std::nullptr_t) { Null(); }
    template <std::integral T>
    requires(!std::same_as<T, bool>) void Value(T value) {
        if constexpr (std::is_signed_v<T>) {
            WriteInteger(static_cast<std::int64_t>(value));
        } else {
            WriteUnsigned(static_cast<std::uint64_t>(value));
        }
    }
    void Null();
    /// Inserts already formed JSON text as the next value, unchecked.
    void RawValue(std::string_view json);

    /// True when exactly one complete top-level value has been written.
    bool Complete() const { return _stack.empty() && _hasRoot; }
    /// The text so far.
    const std::string& Str() const { return _out; }
    /// Moves the text out; the writer starts over empty.
    std::string Take();

private:
    enum class Scope : std::uint8_t { Object, Array };
    struct Frame {
        Scope Kind;
        bool First = true;
        bool KeyPending = false;
    };

    void BeforeValue();
    void WriteInteger(std::int64_t value);
    void WriteUnsigned(std::uint64_t value);

    FloatStyle _floatStyle;
    std::string _out;
    std::vector<Frame> _stack;
    bool _hasRoot = false;
};

/// `value` as a JSON string literal, quotes included. Invalid UTF-8 bytes become U+FFFD so the
/// text always reads back.
std::string QuoteString(std::string_view value);
/// Appends the quoted literal to `out`.
void AppendQuoted(std::string& out, std::string_view value);
/// Shortest text that reads back as the same 32-bit float, in the given style ("3.0", "12.5",
/// "1.0e+20"); "null" for NaN and infinities, which JSON cannot hold.
std::string FormatFloat(float value, FloatStyle style = FloatStyle::AlwaysPoint);
/// As FormatFloat, for the shortest round-trip form of a double.
std::string FormatDouble(double value, FloatStyle style = FloatStyle::AlwaysPoint);

/// A JSON value built in memory and written in member insertion order.
class Value {
public:
    using Array = std::vector<Value>;
    using Object = std::vector<std::pair<std::string, Value>>;
    using Storage = std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, float, double,
                                 std::string, Array, Object>;

    Value() : _v(nullptr) {}
    Value(std::nullptr_t) : _v(nullptr) {}
    Value(bool b) : _v(b) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) Value(T i) {
        if constexpr (std::is_signed_v<T>) {
            _v = static_cast<std::int64_t>(i);
        } else {
            _v = static_cast<std::uint64_t>(i);
        }
    }
    Value(float f) : _v(f) {}
    Value(double d) : _v(d) {}
    Value(std::string s) : _v(std::move(s)) {}
    Value(std::string_view s) : _v(std::string(s)) {}
    Value(const char* s) : _v(std::string(s)) {}
    Value(Array a) : _v(std::move(a)) {}
    Value(Object o) : _v(std::move(o)) {}

    static Value MakeObject() { return Value(Object{}); }
    static Value MakeArray() { return Value(Array{}); }

    /// Sets a member of an object: replaced in place when present, else appended.
    Value& Set(std::string_view key, Value value);
    /// Appends to an array.
    Value& Push(Value value);

    const Storage& Get() const { return _v; }
    Storage& Get() { return _v; }

    void Write(JsonWriter& writer) const;
    /// The compact JSON text.
    std::string Dump() const;

private:
    Storage _v;
};

}  // namespace engine::json
