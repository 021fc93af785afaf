/*
 * Holds typed preferences in a map and, for the file-backed kind, turns that map into text and
 * back. The constructor of FilePreferences loads the file through Parse, the getters and setters
 * then touch memory only, and Save writes the whole map out again. Escape and Unescape must stay
 * exact inverses, as must the number formatting in Save and ParseNumber, or saved values would not
 * survive a reload.
 */
#include "platform/core/Preferences.h"

#include <charconv>
#include <optional>
#include <sstream>
#include <system_error>

#include "platform/core/Files.h"

namespace engine {

int MemoryPreferences::GetInt(const std::string& key, int defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end())
        return defaultValue;
    // get_if yields null when the key holds another kind, so a stored float 2.0 read as an int
    // gives the default and is not converted.
    const int* v = std::get_if<int>(&it->second);
    return v != nullptr ? *v : defaultValue;
}

float MemoryPreferences::GetFloat(const std::string& key, float defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end())
        return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v != nullptr ? *v : defaultValue;
}

std::string MemoryPreferences::GetString(const std::string& key,
                                         const std::string& defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end())
        return defaultValue;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v != nullptr ? *v : defaultValue;
}

namespace {

// One entry per line: kind, tab, key, tab, value; tabs, newlines and backslashes escaped.
constexpr std::string_view Header = "QVPREFS 1";

// Parse splits lines at raw newlines and fields at raw tabs, so neither may appear inside a key or
// string. The backslash is doubled so that a literal backslash followed by t is not read back as a
// tab.
std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Steps onto the character after the backslash; a backslash at the very end has none, and
        // the text is rejected.
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed: "12x" stops at the x and is refused, as are empty text and
    // numbers out of range for T.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

using ValueMap = std::map<std::string, MemoryPreferences::Value>;

// Accepts a file entirely or not at all: one malformed line discards the entries already read.
// Blank lines are skipped, and a repeated key keeps its last value.
std::optional<ValueMap> Parse(const std::string& content) {
    ValueMap values;
    std::istringstream in(content);
    std::string line;
    if (!std::getline(in, line) || line != Header)
        return std::nullopt;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        const std::size_t a = line.find('\t');
        const std::size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        // The kind is exactly one character, so the first tab must be at index 1. For "i", tab,
        // "lives", tab, "3", a is 1 and b is 7, which makes the key the 5 characters from index 2
        // and the value the rest after index 7.
        if (a != 1 || b == std::string::npos)
            return std::nullopt;
        auto key = Unescape(std::string_view(line).substr(a + 1, b - a - 1));
        const std::string_view raw = std::string_view(line).substr(b + 1);
        if (!key)
            return std::nullopt;
        switch (line[0]) {
            case 'i': {
                auto v = ParseNumber<int>(raw);
                if (!v)
                    return std::nullopt;
                values[*key] = *v;
                break;
            }
            case 'f': {
                auto v = ParseNumber<float>(raw);
                if (!v)
                    return std::nullopt;
                values[*key] = *v;
                break;
            }
            case 's': {
                auto v = Unescape(raw);
                if (!v)
                    return std::nullopt;
                values[*key] = *v;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return values;
}

}  // namespace

FilePreferences::FilePreferences(std::filesystem::path file) : _file(std::move(file)) {
    std::error_code ec;
    // The error_code overload reports failure without throwing; a file that is not found leaves
    // the map empty and sets no warning.
    if (!std::filesystem::exists(_file, ec))
        return;
    std::optional<std::string> content = files::ReadAll(_file);
    // Unreadable content and content that fails to parse both end up as nullopt and share the
    // recovery path below.
    std::optional<ValueMap> values = content ? Parse(*content) : std::nullopt;
    if (values) {
        _values = std::move(*values);
        return;
    }
    const std::filesystem::path aside = files::MoveAside(_file);
    _loadWarning = "Preferences file " + _file.string() + " could not be read; moved aside to " +
                   aside.string();
}

void FilePreferences::Save() {
    std::string out(Header);
    out += '\n';
    char number[32];
    for (const auto& [key, value] : _values) {
        if (const int* i = std::get_if<int>(&value)) {
            // to_chars ignores the locale and writes the shortest float text that from_chars reads
            // back to the same value. It adds no terminating zero, so the string is built up to
            // r.ptr.
            const auto r = std::to_chars(number, number + sizeof number, *i);
            out += "i\t" + Escape(key) + "\t" + std::string(number, r.ptr) + "\n";
        } else if (const float* f = std::get_if<float>(&value)) {
            const auto r = std::to_chars(number, number + sizeof number, *f);
            out += "f\t" + Escape(key) + "\t" + std::string(number, r.ptr) + "\n";
        } else {
            out += "s\t" + Escape(key) + "\t" + Escape(std::get<std::string>(value)) + "\n";
        }
    }
    // A bare file name has an empty parent path, which leaves no directory to create.
    if (!_file.parent_path().empty())
        std::filesystem::create_directories(_file.parent_path());
    files::WriteAtomically(_file, out);
    // Reached only when the write did not throw, so failed saves are not counted.
    ++_saveCount;
}

}  // namespace engine
