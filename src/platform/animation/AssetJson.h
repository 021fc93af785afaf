// Checked reading of authored JSON assets: every accessor names the file and the field path in
// the AssetError it raises, so an author can find a mistake without a debugger.
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/animation/AssetError.h"

namespace engine::detail {

class AssetJson {
public:
    using Json = nlohmann::ordered_json;

    explicit AssetJson(std::string file) : _file(std::move(file)) {}

    /// The text of a file (AssetError naming it when it cannot be read).
    static std::string ReadText(const std::filesystem::path& path);
    /// Parses text that came from `file` (AssetError when it is not JSON).
    Json Parse(std::string_view text) const;

    const std::string& File() const { return _file; }
    [[noreturn]] void Fail(const std::string& field, const std::string& problem) const;

    /// Joins a field path: Field("effects[1]", "delay") = "effects[1].delay".
    static std::string Field(const std::string& path, std::string_view key);
    static std::string Index(const std::string& path, std::size_t index);

    void RequireObject(const Json& value, const std::string& path) const;
    const Json& RequireArray(const Json& object, std::string_view key,
                             const std::string& path) const;
    /// Fails on members other than the allowed ones, so a misspelt field is not ignored.
    void AllowOnly(const Json& object, std::initializer_list<std::string_view> keys,
                   const std::string& path) const;

    std::string String(const Json& object, std::string_view key, const std::string& path,
                       std::optional<std::string> fallback = std::nullopt) const;
    /// A finite number within [min, max].
    float Number(const Json& object, std::string_view key, const std::string& path,
                 std::optional<float> fallback, float min, float max) const;
    int Integer(const Json& object, std::string_view key, const std::string& path,
                std::optional<int> fallback, int min, int max) const;
    bool Bool(const Json& object, std::string_view key, const std::string& path,
              std::optional<bool> fallback) const;
    /// [x, y, z] of finite numbers.
    glm::vec3 Vec3(const Json& object, std::string_view key, const std::string& path,
                   std::optional<glm::vec3> fallback) const;
    /// [r, g, b, a] of numbers within 0..1 (a defaults to 1 when three are given).
    glm::vec4 Colour(const Json& object, std::string_view key, const std::string& path,
                     std::optional<glm::vec4> fallback) const;

private:
    const Json* Member(const Json& object, std::string_view key) const;

    std::string _file;
};

}  // namespace engine::detail
