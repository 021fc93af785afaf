/*
 * Reads JSON text and hands out its values through type and range checks whose errors name the
 * file, the line and column, and the field. ParseText feeds parser events through
 * PositionedParser, which builds the document and remembers where it stopped. A Node then points
 * into that document and records the steps taken from the root. Only when a check fails does
 * Position walk the source text again with a Locator, following those steps, so successful reads
 * pay nothing for positions. The field helpers at the end add fallbacks and limits on top of Node.
 */
#include "platform/json/Content.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <system_error>
#include <utility>

#include "platform/core/Files.h"
#include "platform/core/Utf8.h"

namespace engine::content {

namespace {

// Builds the document as the DOM parser does, but keeps the byte at which parsing failed and
// the field being read there, so the message can say where instead of quoting the parser's
// own text (which quotes the input).
class PositionedParser {
public:
    explicit PositionedParser(Json& result) : _dom(result, false) {}

    bool null() { return Done(_dom.null()); }
    bool boolean(bool v) { return Done(_dom.boolean(v)); }
    bool number_integer(Json::number_integer_t v) { return Done(_dom.number_integer(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return Done(_dom.number_unsigned(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) {
        return Done(_dom.number_float(v, s));
    }
    bool string(Json::string_t& v) { return Done(_dom.string(v)); }
    bool binary(Json::binary_t& v) { return Done(_dom.binary(v)); }
    bool start_object(std::size_t n) {
        // An object starts with no key read, so an error before its first key is reported at the
        // object itself.
        _path.push_back({false, {}, 0, false});
        return _dom.start_object(n);
    }
    bool key(Json::string_t& v) {
        _path.back().Key = v;
        _path.back().InValue = true;
        return _dom.key(v);
    }
    bool end_object() {
        // The level goes first, so that Done acts on the parent, for which this whole object is
        // the value that ended.
        _path.pop_back();
        return Done(_dom.end_object());
    }
    bool start_array(std::size_t n) {
        // An array counts as inside a value from the start: its element 0 may come next without
        // any key.
        _path.push_back({true, {}, 0, true});
        return _dom.start_array(n);
    }
    bool end_array() {
        _path.pop_back();
        return Done(_dom.end_array());
    }
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& error) {
        // 406: a number beyond the range of a double; the position is past its last digit.
        _overflow = error.id == 406;
        // For an overflow, stepping back by the token's length gives the number's first byte: in
        // [1e999] the position is 6 and the token has 5 bytes, so the result is 1. For other
        // errors the position counts the bytes read, so the last one read is at position - 1.
        _byte = _overflow && position >= lastToken.size() ? position - lastToken.size()
                                                          : (position > 0 ? position - 1 : 0);
        return false;
    }

    std::size_t Byte() const { return _byte; }
    bool Overflow() const { return _overflow; }
    /// The field being read where parsing stopped, e.g. levels[2].name.
    std::string Place() const {
        std::string place;
        for (const Level& level : _path) {
            // An object between members has no current field, so the path ends at the object:
            // after {"a":1, a bad token gives an empty place, not "a".
            if (!level.InValue)
                break;
            if (level.Array)
                place += "[" + std::to_string(level.Index) + "]";
            else
                place += (place.empty() ? "" : ".") + level.Key;
        }
        return place;
    }

private:
    // One open object or array. Key has meaning only for an object, Index only for an array.
    struct Level {
        bool Array;
        std::string Key;
        std::size_t Index;
        bool InValue;  ///< a member's key has been read, or always for an array
    };

    // A value ended: the array moves to its next element, the object waits for a key.
    bool Done(bool ok) {
        // The path is empty when the value that ended is the whole document.
        if (!_path.empty()) {
            if (_path.back().Array)
                ++_path.back().Index;
            else
                _path.back().InValue = false;
        }
        return ok;
    }

    nlohmann::detail::json_sax_dom_parser<Json> _dom;
    std::vector<Level> _path;
    std::size_t _byte = 0;
    bool _overflow = false;
};

// A minimal walk over text already known to be valid JSON, to find where a value starts.
class Locator {
public:
    // The parser skips a UTF-8 byte order mark, so the walk has to start after it as well.
    explicit Locator(std::string_view text) : _text(text) {
        if (_text.substr(0, 3) == "\xEF\xBB\xBF")
            _at = 3;
    }

    // Follows the steps from the root and returns the offset of the first byte of the value
    // reached; with no steps that is the root value. Gives nothing when a step does not fit the
    // text. The walk moves _at, so each search needs a new Locator.
    template <typename Steps>
    std::optional<std::size_t> Find(const Steps& steps) {
        SkipSpace();
        for (const auto& step : steps) {
            if (const auto* key = std::get_if<std::string>(&step)) {
                if (!Member(*key))
                    return std::nullopt;
            } else if (!Element(std::get<std::size_t>(step))) {
                return std::nullopt;
            }
        }
        return _at;
    }

private:
    char Peek() const { return _at < _text.size() ? _text[_at] : '\0'; }
    void SkipSpace() {
        while (_at < _text.size() && (_text[_at] == ' ' || _text[_at] == '\t' ||
                                      _text[_at] == '\n' || _text[_at] == '\r'))
            ++_at;
    }
    // Goes from the opening quote to just past the closing one. The character after a backslash is
    // stepped over, so an escaped quote does not end the string.
    void SkipString() {
        for (++_at; _at < _text.size() && _text[_at] != '"'; ++_at) {
            if (_text[_at] == '\\')
                ++_at;
        }
        ++_at;
    }
    void SkipValue() {
        const char first = Peek();
        if (first == '"') {
            SkipString();
            return;
        }
        if (first == '{' || first == '[') {
            // One counter serves both kinds of bracket, which is enough because valid JSON nests
            // them properly.
            int depth = 0;
            while (_at < _text.size()) {
                const char c = _text[_at];
                // Strings are skipped whole so that brackets inside them are not counted: in ["]"]
                // the depth returns to 0 only at the last byte.
                if (c == '"') {
                    SkipString();
                    continue;
                }
                ++_at;
                if (c == '{' || c == '[')
                    ++depth;
                else if ((c == '}' || c == ']') && --depth == 0)
                    return;
            }
            return;
        }
        // A number, true, false or null has no end mark of its own; it runs up to a separator, a
        // closing bracket, white space or the end of the text.
        while (_at < _text.size() &&
               std::string_view(",}] \t\r\n").find(_text[_at]) == std::string_view::npos)
            ++_at;
    }
    // Leaves _at on the value of the last member named `key` (the one the parser keeps).
    bool Member(const std::string& key) {
        if (Peek() != '{')
            return false;
        ++_at;
        std::optional<std::size_t> found;
        for (;;) {
            SkipSpace();
            if (Peek() != '"')
                break;
            const std::size_t keyStart = _at;
            SkipString();
            const Json name = Json::parse(_text.substr(keyStart, _at - keyStart), nullptr, false);
            SkipSpace();
            ++_at;  // ':'
            SkipSpace();
            // The search goes on after a match because a later duplicate wins: in {"a":1,"a":2}
            // found is first 5, then 11.
            if (name.is_string() && name.get_ref<const std::string&>() == key)
                found = _at;
            SkipValue();
            SkipSpace();
            if (Peek() != ',')
                break;
            ++_at;
        }
        if (!found)
            return false;
        // The loop has walked on past the match, so _at must go back to it.
        _at = *found;
        return true;
    }
    bool Element(std::size_t index) {
        if (Peek() != '[')
            return false;
        ++_at;
        // Each round starts at element i. For index 2 in [10, 20, 30] two values are skipped and
        // _at stops at offset 9, on the 30.
        for (std::size_t i = 0;; ++i) {
            SkipSpace();
            if (Peek() == ']' || _at >= _text.size())
                return false;
            if (i == index)
                return true;
            SkipValue();
            SkipSpace();
            if (Peek() != ',')
                return false;
            ++_at;
        }
    }

    std::string_view _text;
    std::size_t _at = 0;
};

std::string MemberPlace(const std::string& parent, const std::string& key) {
    return parent.empty() ? key : parent + "." + key;
}

}  // namespace

// Builds a message such as "a.json:3:7: levels[2].name: expected a string", leaving out the
// position or place when empty. File and place are shortened in the message only; the fields keep
// them in full. The base class is initialised before the members, so the strings are read before
// they are moved from.
ContentError::ContentError(std::string file, std::string place, std::string problem,
                           std::string position)
    : std::runtime_error(Excerpt(file, 200) + (position.empty() ? "" : ":" + position) + ": " +
                         (place.empty() ? std::string() : Excerpt(place, 80) + ": ") + problem),
      _file(std::move(file)),
      _place(std::move(place)),
      _problem(std::move(problem)),
      _position(std::move(position)) {}

// Line and column both count from 1, and an offset past the end is taken as the end. Offset 3 in
// "a\nbc" gives 2:2.
std::string LineColumn(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
            // Continuation bytes (10xxxxxx) do not advance the column, so a multi-byte character
            // counts as one.
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

std::string Excerpt(std::string_view text, std::size_t maxChars) {
    std::string out;
    std::size_t chars = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // Reached only while text remains, so a text of exactly maxChars characters gets no dots.
        // The limit counts characters, not bytes.
        if (chars == maxChars) {
            out += "...";
            break;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = utf8::SequenceLength(text, i);
        if (length == 0) {
            // U+FFFD keeps the output valid UTF-8. Only one byte is consumed, so a good character
            // right after the broken byte survives.
            out += "\xEF\xBF\xBD";
            ++i;
        } else if (length == 1 && (c < 0x20 || c == 0x7F)) {
            out += '?';
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
        ++chars;
    }
    return out;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::error_code ec;
    // The error_code overload does not throw when the path cannot be examined; it returns false
    // and the read below then reports the failure.
    if (std::filesystem::is_directory(path, ec))
        throw ContentError(path.string(), "", "is a folder, not a file");
    std::optional<std::string> text;
    try {
        text = files::ReadAll(path);
    } catch (const std::exception&) {
        // An exception while reading and an empty result get different messages; both end as a
        // ContentError, so callers have one type to catch.
        throw ContentError(path.string(), "", "cannot be read");
    }
    if (!text)
        throw ContentError(path.string(), "", "cannot open the file");
    return std::move(*text);
}

Json ParseText(std::string_view text, const std::string& file) {
    Json result;
    PositionedParser parser(result);
    // On failure the partly built result is dropped with the throw; the parser still holds the
    // place and byte for the message.
    if (!Json::sax_parse(text.begin(), text.end(), &parser)) {
        throw ContentError(file, parser.Place(),
                           parser.Overflow() ? "number out of range" : "not valid JSON",
                           LineColumn(text, parser.Byte()));
    }
    return result;
}

// Keeps the address of the value, not a copy, so the document must outlive this node and its
// children. The steps start empty, so source has to be the text whose root is this value; an empty
// source gives errors without a position.
Node::Node(const Json& value, std::string file, std::string place, std::string_view source)
    : _value(&value), _file(std::move(file)), _place(std::move(place)), _source(source) {}

Json Node::ParseFile(const std::filesystem::path& path) {
    return ParseText(ReadFile(path), path.string());
}

// The child takes over the whole trail and adds its own step, since Position searches from the
// root of the source.
Node Node::Child(const Json& value, std::string place, Step step) const {
    Node child(value, _file, std::move(place), _source);
    child._steps = _steps;
    child._steps.push_back(std::move(step));
    return child;
}

// False for anything but an object, without throwing. A member set to null counts as present, so
// the getters with a fallback then fail on its type.
bool Node::Has(const std::string& key) const {
    return _value->is_object() && _value->contains(key);
}

Node Node::operator[](const std::string& key) const {
    if (!_value->is_object())
        Fail("expected an object");
    auto it = _value->find(key);
    // The place names the absent member, but the position is that of the enclosing object, as the
    // member has no text to point at.
    if (it == _value->end())
        throw ContentError(_file, MemberPlace(_place, key), "missing", Position());
    return Child(*it, MemberPlace(_place, key), key);
}

Node Node::operator[](std::size_t index) const {
    if (!_value->is_array())
        Fail("expected an array");
    const std::string place = _place + "[" + std::to_string(index) + "]";
    if (index >= _value->size())
        throw ContentError(_file, place, "missing", Position());
    return Child((*_value)[index], place, index);
}

// Also accepts an object, for which it counts the members; callers that need an array must check
// for one themselves.
std::size_t Node::Size() const {
    if (!_value->is_array() && !_value->is_object())
        Fail("expected an array");
    return _value->size();
}

Node Node::RequireObject() const {
    if (!_value->is_object())
        Fail("expected an object");
    return *this;
}

Node Node::RequireArray() const {
    if (!_value->is_array())
        Fail("expected an array");
    return *this;
}

std::string Node::AsString() const {
    if (!_value->is_string())
        Fail("expected a string");
    return _value->get<std::string>();
}

// A number written with a fraction, such as 1.0, is stored as a float and is refused.
int Node::AsInt() const {
    if (!_value->is_number_integer())
        Fail("expected an integer");
    // Large unsigned values are caught before the signed read: 18446744073709551615 would turn
    // into -1 there and pass the range check.
    if (_value->is_number_unsigned() &&
        _value->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        Fail("integer out of range");
    const auto v = _value->get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        Fail("integer out of range");
    return static_cast<int>(v);
}

float Node::AsFloat() const {
    if (!_value->is_number())
        Fail("expected a number");
    // Integers are accepted too. The result is rounded to float precision, so 16777217 comes back
    // as 16777216.
    const double v = _value->get<double>();
    if (!std::isfinite(v))
        Fail("expected a finite number");
    // Past this the float would be infinite.
    if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
        Fail("number out of range");
    return static_cast<float>(v);
}

bool Node::AsBool() const {
    if (!_value->is_boolean())
        Fail("expected true or false");
    return _value->get<bool>();
}

// The fallback covers an absent key, or a node that is not an object. A member of the wrong type
// still throws; the three getters below work the same way.
std::string Node::GetString(const std::string& key, const std::string& fallback) const {
    return Has(key) ? (*this)[key].AsString() : fallback;
}
int Node::GetInt(const std::string& key, int fallback) const {
    return Has(key) ? (*this)[key].AsInt() : fallback;
}
float Node::GetFloat(const std::string& key, float fallback) const {
    return Has(key) ? (*this)[key].AsFloat() : fallback;
}
bool Node::GetBool(const std::string& key, bool fallback) const {
    return Has(key) ? (*this)[key].AsBool() : fallback;
}

// Returns "line:column", or an empty string when there is no source or the steps do not lead to a
// value in it; the message then goes without a position.
std::string Node::Position() const {
    if (!_source.empty()) {
        if (const auto at = Locator(_source).Find(_steps))
            return LineColumn(_source, *at);
    }
    return {};
}

// The checks above rely on this throwing: they read the value straight after it with no return in
// between.
void Node::Fail(const std::string& problem) const {
    throw ContentError(_file, _place, problem, Position());
}

// ---------------------------------------------------------------------------------------------
// Field checks.

std::string ShowNumber(float value) {
    // A stream drops trailing zeros, so a limit of 0.5 reads "0.5" where std::to_string would give
    // "0.500000". It keeps six significant digits.
    std::ostringstream out;
    out << value;
    return out.str();
}

void AllowOnly(const Node& object, std::span<const std::string_view> keys) {
    // Must come before the loop, because it.key() is valid only for the members of an object.
    object.RequireObject();
    for (auto it = object.Value().begin(); it != object.Value().end(); ++it) {
        // Indexing first makes the error carry the unknown field's own place and position. The
        // first one met ends the check.
        if (std::find(keys.begin(), keys.end(), it.key()) == keys.end())
            object[it.key()].Fail("unknown field");
    }
}

void AllowOnly(const Node& object, std::initializer_list<std::string_view> keys) {
    // The list's array lives until the call returns, so the span over it stays valid.
    AllowOnly(object, std::span<const std::string_view>(keys.begin(), keys.size()));
}

std::string String(const Node& object, const std::string& key,
                   std::optional<std::string> fallback) {
    // Without a fallback the lookup below throws "missing" for an absent key. The other helpers
    // that take a fallback follow the same pattern.
    if (!object.Has(key) && fallback)
        return *fallback;
    return object[key].AsString();
}

std::string Name(const Node& object, const std::string& key) {
    const Node node = object[key];
    std::string name = node.AsString();
    // Failing on the member's node, not on object, puts the position at the empty string itself.
    if (name.empty())
        node.Fail("must not be empty");
    return name;
}

// Both limits are inclusive: with 0 and 1, a value of 1 passes and 1.5 fails with "must be within
// 0..1". The fallback is returned without a range check.
float Number(const Node& object, const std::string& key, std::optional<float> fallback, float min,
             float max) {
    if (!object.Has(key) && fallback)
        return *fallback;
    const Node node = object[key];
    const float value = node.AsFloat();
    if (value < min || value > max)
        node.Fail("must be within " + ShowNumber(min) + ".." + ShowNumber(max));
    return value;
}

// Inclusive limits and an unchecked fallback, as in Number.
int Integer(const Node& object, const std::string& key, std::optional<int> fallback, int min,
            int max) {
    if (!object.Has(key) && fallback)
        return *fallback;
    const Node node = object[key];
    const int value = node.AsInt();
    if (value < min || value > max)
        node.Fail("must be within " + std::to_string(min) + ".." + std::to_string(max));
    return value;
}

bool Bool(const Node& object, const std::string& key, std::optional<bool> fallback) {
    if (!object.Has(key) && fallback)
        return *fallback;
    return object[key].AsBool();
}

glm::vec3 Vec3(const Node& object, const std::string& key, std::optional<glm::vec3> fallback) {
    if (!object.Has(key) && fallback)
        return *fallback;
    const Node node = object[key];
    // IsArray is tested first because Size accepts an object with three members and throws its own
    // message for a plain value.
    if (!node.IsArray() || node.Size() != 3)
        node.Fail("expected [x, y, z]");
    glm::vec3 v(0.0f);
    // Going through node[i] gives a bad element its own place, such as pos[1].
    for (std::size_t i = 0; i < 3; ++i)
        v[static_cast<int>(i)] = node[i].AsFloat();
    return v;
}

glm::vec4 Colour(const Node& object, const std::string& key, std::optional<glm::vec4> fallback) {
    if (!object.Has(key) && fallback)
        return *fallback;
    const Node node = object[key];
    if (!node.IsArray() || (node.Size() != 3 && node.Size() != 4))
        node.Fail("expected [r, g, b] or [r, g, b, a]");
    // Starting from ones makes the alpha 1 when only three channels are given: [0.2, 0.4, 0.6]
    // becomes (0.2, 0.4, 0.6, 1).
    glm::vec4 c(1.0f);
    for (std::size_t i = 0; i < node.Size(); ++i) {
        // Kept as a node so that a range error points at the channel, not at the whole colour.
        const Node channel = node[i];
        const float value = channel.AsFloat();
        if (value < 0.0f || value > 1.0f)
            channel.Fail("must be within 0..1");
        c[static_cast<int>(i)] = value;
    }
    return c;
}

}  // namespace engine::content
