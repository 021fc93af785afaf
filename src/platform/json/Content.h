// Reading authored content and settings files (JSON) with errors that name the file, the line
// and column, and the field, so a bad file is reported in one clear line instead of half-loading.
// Messages never quote a value that was read (it may be a secret, megabytes long or not UTF-8);
// a member's name may appear, cut short and made valid UTF-8.
#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

namespace engine::content {

using Json = nlohmann::ordered_json;

/// A content file that cannot be used. what() reads "FILE:LINE:COLUMN: FIELD: PROBLEM", the
/// position and the field only where known.
class ContentError : public std::runtime_error {
public:
    ContentError(std::string file, std::string place, std::string problem,
                 std::string position = {});

    const std::string& File() const { return _file; }
    /// The field path, e.g. levels[2].chunks[0]; empty for the file as a whole.
    const std::string& Place() const { return _place; }
    const std::string& Problem() const { return _problem; }
    /// "LINE:COLUMN" (from 1), or empty.
    const std::string& Position() const { return _position; }

private:
    std::string _file;
    std::string _place;
    std::string _problem;
    std::string _position;
};

/// "LINE:COLUMN" (both from 1, the column in characters) of byte `offset` of `text`.
std::string LineColumn(std::string_view text, std::size_t offset);
/// Text read from a file made fit for a message: valid UTF-8 (bad bytes become U+FFFD), no
/// control characters, at most `maxChars` characters ("..." marks a cut).
std::string Excerpt(std::string_view text, std::size_t maxChars = 40);

/// The bytes of a file; ContentError when it is missing, a folder or unreadable.
std::string ReadFile(const std::filesystem::path& path);
/// Parses JSON text that came from `file`. Bad syntax or a number beyond the range of a double
/// throws ContentError at its line and column.
Json ParseText(std::string_view text, const std::string& file);

/// A JSON value together with where it came from, for precise error messages.
class Node {
public:
    /// `source` is the text `value` was parsed from (its errors then give line and column);
    /// it must outlive the node and its children.
    Node(const Json& value, std::string file, std::string place, std::string_view source = {});

    /// Parses a whole file; a missing, unreadable or malformed file throws ContentError.
    static Json ParseFile(const std::filesystem::path& path);

    const Json& Value() const { return *_value; }
    const std::string& File() const { return _file; }
    const std::string& Place() const { return _place; }

    bool Has(const std::string& key) const;
    /// The member `key` of this object; absent members throw ContentError.
    Node operator[](const std::string& key) const;
    /// The element `index` of this array.
    Node operator[](std::size_t index) const;
    std::size_t Size() const;

    bool IsObject() const { return _value->is_object(); }
    bool IsArray() const { return _value->is_array(); }
    Node RequireObject() const;
    Node RequireArray() const;

    std::string AsString() const;
    int AsInt() const;
    /// A finite number within the range of a float.
    float AsFloat() const;
    bool AsBool() const;

    /// Optional members with a default.
    std::string GetString(const std::string& key, const std::string& fallback) const;
    int GetInt(const std::string& key, int fallback) const;
    float GetFloat(const std::string& key, float fallback) const;
    bool GetBool(const std::string& key, bool fallback) const;

    /// Throws ContentError at this node's place.
    [[noreturn]] void Fail(const std::string& problem) const;
    /// "LINE:COLUMN" of this value in its source text; empty without one.
    std::string Position() const;

private:
    using Step = std::variant<std::string, std::size_t>;
    Node Child(const Json& value, std::string place, Step step) const;

    const Json* _value;
    std::string _file;
    std::string _place;
    std::string_view _source;
    std::vector<Step> _steps;
};

// Field checks shared by every reader of authored content and settings.

/// Fails on members other than the allowed ones ("unknown field").
void AllowOnly(const Node& object, std::initializer_list<std::string_view> keys);
void AllowOnly(const Node& object, std::span<const std::string_view> keys);
/// A string member (required when there is no fallback).
std::string String(const Node& object, const std::string& key,
                   std::optional<std::string> fallback = std::nullopt);
/// A string member that must not be empty.
std::string Name(const Node& object, const std::string& key);
/// A finite number member within [min, max].
float Number(const Node& object, const std::string& key, std::optional<float> fallback, float min,
             float max);
/// A whole-number member within [min, max].
int Integer(const Node& object, const std::string& key, std::optional<int> fallback, int min,
            int max);
bool Bool(const Node& object, const std::string& key, std::optional<bool> fallback);
/// [x, y, z] of finite numbers.
glm::vec3 Vec3(const Node& object, const std::string& key, std::optional<glm::vec3> fallback);
/// [r, g, b] or [r, g, b, a] of numbers within 0..1 (a defaults to 1).
glm::vec4 Colour(const Node& object, const std::string& key, std::optional<glm::vec4> fallback);
/// A number for messages ("0.5").
std::string ShowNumber(float value);

}  // namespace engine::content
