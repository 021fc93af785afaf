// Reading authored content (assets/*.json) with errors that name the file, the place in it and
// what is wrong, so a bad file is reported in one clear line instead of half-loading.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace engine::content {

/// A content file that cannot be used. what() reads "FILE: PLACE: PROBLEM".
class ContentError : public std::runtime_error {
public:
    ContentError(std::string file, std::string place, std::string problem);

    const std::string& File() const { return _file; }
    const std::string& Place() const { return _place; }
    const std::string& Problem() const { return _problem; }

private:
    std::string _file;
    std::string _place;
    std::string _problem;
};

/// A JSON value together with where it came from, for precise error messages.
class Node {
public:
    Node(const nlohmann::ordered_json& value, std::string file, std::string place);

    /// Parses a whole file; a missing or malformed file throws ContentError.
    static nlohmann::ordered_json ParseFile(const std::filesystem::path& path);

    const nlohmann::ordered_json& Value() const { return *_value; }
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
    float AsFloat() const;
    bool AsBool() const;

    /// Optional members with a default.
    std::string GetString(const std::string& key, const std::string& fallback) const;
    int GetInt(const std::string& key, int fallback) const;
    float GetFloat(const std::string& key, float fallback) const;
    bool GetBool(const std::string& key, bool fallback) const;

    /// Throws ContentError at this node's place.
    [[noreturn]] void Fail(const std::string& problem) const;

private:
    const nlohmann::ordered_json* _value;
    std::string _file;
    std::string _place;
};

}  // namespace engine::content
