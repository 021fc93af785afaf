/*
 * Reads typed fields through Node objects and raises errors at the node concerned. The field
 * readers return the fallback only when the key is absent and a fallback was given; in other cases
 * they go through object[key] and leave the kind check to Node. What they add themselves is
 * limits, array sizes and the refusal of unknown keys.
 */
#include "platform/animation/ContentFields.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include "platform/core/Files.h"

namespace engine::detail {

namespace {

// Limits the quoted value to 40 bytes, the last three being dots when it was cut.
std::string Show(const Json& value) {
    std::string text = value.dump();
    if (text.size() > 40)
        text = text.substr(0, 37) + "...";
    return text;
}

}  // namespace

std::string ShowNumber(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string ReadContent(const std::filesystem::path& path) {
    std::optional<std::string> text = files::ReadAll(path);
    if (!text)
        throw content::ContentError(path.string(), "", "cannot open the file");
    return std::move(*text);
}

// The library's exception is replaced by a ContentError whose field holds the byte position, such
// as "byte 17", because no field path exists before the text is parsed.
Json ParseContent(std::string_view text, const std::string& file) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        throw content::ContentError(file, "byte " + std::to_string(e.byte), "not valid JSON");
    }
}

void AllowOnly(const Node& object, std::initializer_list<std::string_view> keys) {
    // Must come before the loop, as only the members of an object have keys to compare.
    object.RequireObject();
    for (auto it = object.Value().begin(); it != object.Value().end(); ++it) {
        if (std::find(keys.begin(), keys.end(), it.key()) == keys.end()) {
            // Goes through the child node so that the error points at the unknown key and not at
            // the object around it.
            object[it.key()].Fail("not a known field");
        }
    }
}

// A present value of the wrong kind is not covered by the fallback; it still goes to AsString.
std::string String(const Node& object, const std::string& key,
                   std::optional<std::string> fallback) {
    if (!object.Has(key) && fallback)
        return *fallback;
    return object[key].AsString();
}

float Number(const Node& object, const std::string& key, std::optional<float> fallback, float min,
             float max) {
    if (!object.Has(key) && fallback)
        return *fallback;
    const Node node = object[key];
    const float value = node.AsFloat();
    // Both limits are allowed values. The fallback returned above is not tested against them, so
    // callers must pass one that fits.
    if (value < min || value > max) {
        node.Fail("must be within " + ShowNumber(min) + ".." + ShowNumber(max) + ", got " +
                  Show(node.Value()));
    }
    return value;
}

int Integer(const Node& object, const std::string& key, std::optional<int> fallback, int min,
            int max) {
    if (!object.Has(key) && fallback)
        return *fallback;
    const Node node = object[key];
    const int value = node.AsInt();
    // As in Number, the limits are inclusive and the fallback skips them.
    if (value < min || value > max) {
        node.Fail("must be within " + std::to_string(min) + ".." + std::to_string(max) + ", got " +
                  Show(node.Value()));
    }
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
    // The size is settled before any element is read, so the loop can count to 3 without further
    // tests.
    if (!node.IsArray() || node.Size() != 3) {
        node.Fail("expected [x, y, z], got " + Show(node.Value()));
    }
    glm::vec3 v(0.0f);
    for (std::size_t i = 0; i < 3; ++i)
        v[static_cast<int>(i)] = node[i].AsFloat();
    return v;
}

glm::vec4 Colour(const Node& object, const std::string& key, std::optional<glm::vec4> fallback) {
    if (!object.Has(key) && fallback)
        return *fallback;
    const Node node = object[key];
    if (!node.IsArray() || (node.Size() != 3 && node.Size() != 4)) {
        node.Fail("expected [r, g, b] or [r, g, b, a], got " + Show(node.Value()));
    }
    // Alpha stays 1 when three channels are given, because the loop runs only over the channels
    // present.
    glm::vec4 c(1.0f);
    for (std::size_t i = 0; i < node.Size(); ++i) {
        const Node channel = node[i];
        const float value = channel.AsFloat();
        if (value < 0.0f || value > 1.0f) {
            // Raised on the channel's own node, so the message concerns that one element.
            channel.Fail("must be within 0..1, got " + Show(channel.Value()));
        }
        c[static_cast<int>(i)] = value;
    }
    return c;
}

}  // namespace engine::detail
