// Checked reading of the animation assets on top of the content reader: ranges, colours,
// vectors, and a refusal of unknown members so a misspelt field is reported, not ignored. Every
// fault is a content::ContentError naming the file and the field.
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/Content.h"

namespace engine::detail {

using content::Node;
using Json = nlohmann::ordered_json;

/// The text of a content file (ContentError "cannot open the file" otherwise).
std::string ReadContent(const std::filesystem::path& path);
/// Parses JSON text that came from `file` (ContentError "not valid JSON" at the byte).
Json ParseContent(std::string_view text, const std::string& file);

/// Fails on members other than the allowed ones.
void AllowOnly(const Node& object, std::initializer_list<std::string_view> keys);
/// A string member (required when there is no fallback).
std::string String(const Node& object, const std::string& key,
                   std::optional<std::string> fallback = std::nullopt);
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

}  // namespace engine::detail
