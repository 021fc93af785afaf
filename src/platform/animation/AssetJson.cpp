/*
 * Reads typed values out of JSON assets and raises an AssetError with the stored file name when
 * one does not fit. The typed readers follow one path: build the field path for messages, look the
 * key up through Member, return the fallback or fail if it is absent, then check the kind and any
 * limits before converting. Callers pass the path of the enclosing object along, which is how
 * nested faults get their full position.
 */
#include "platform/animation/AssetJson.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/core/Files.h"

namespace engine::detail {

namespace {

// Keeps messages short: text over 40 bytes is cut to 37 plus three dots, 40 in all.
std::string Show(const AssetJson::Json& value) {
    std::string text = value.dump();
    if (text.size() > 40)
        text = text.substr(0, 37) + "...";
    return text;
}

// Stream output drops trailing zeros, so a limit of 3600 reads "3600" and not "3600.000000" as
// std::to_string would give.
std::string ShowNumber(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

}  // namespace

// An unreadable file is a fault of the whole file, hence the empty field. Empty text is no failure
// here, but Parse refuses it as invalid JSON.
std::string AssetJson::ReadText(const std::filesystem::path& path) {
    std::optional<std::string> text = files::ReadAll(path);
    if (!text)
        throw AssetError(path.string(), "", "cannot be read");
    return std::move(*text);
}

AssetJson::Json AssetJson::Parse(std::string_view text) const {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        throw AssetError(_file, "", std::string("is not valid JSON (") + e.what() + ")");
    }
}

void AssetJson::Fail(const std::string& field, const std::string& problem) const {
    throw AssetError(_file, field, problem);
}

// At the root the path is empty and the key stands alone, without a leading dot.
std::string AssetJson::Field(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string AssetJson::Index(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

// Returns a pointer into the object, or null when the key is absent. A key whose value is null
// counts as present, so it does not bring in the fallback and fails the kind check instead.
const AssetJson::Json* AssetJson::Member(const Json& object, std::string_view key) const {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

void AssetJson::RequireObject(const Json& value, const std::string& path) const {
    if (!value.is_object())
        Fail(path, "must be an object, got " + Show(value));
}

// The result refers to an element inside the given object and lasts only as long as that object
// does.
const AssetJson::Json& AssetJson::RequireArray(const Json& object, std::string_view key,
                                               const std::string& path) const {
    const std::string field = Field(path, key);
    const Json* value = Member(object, key);
    if (value == nullptr)
        Fail(field, "is missing");
    if (!value->is_array())
        Fail(field, "must be an array, got " + Show(*value));
    return *value;
}

// Needs a JSON object, so call RequireObject first: asking an array iterator for its key makes the
// JSON library throw its own exception, without file or field. Members are visited in document
// order, so the first unknown one is reported.
void AssetJson::AllowOnly(const Json& object, std::initializer_list<std::string_view> keys,
                          const std::string& path) const {
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (std::find(keys.begin(), keys.end(), it.key()) == keys.end()) {
            Fail(Field(path, it.key()), "is not a known field");
        }
    }
}

std::string AssetJson::String(const Json& object, std::string_view key, const std::string& path,
                              std::optional<std::string> fallback) const {
    const std::string field = Field(path, key);
    const Json* value = Member(object, key);
    if (value == nullptr) {
        if (fallback)
            return *fallback;
        Fail(field, "is missing");
    }
    if (!value->is_string())
        Fail(field, "must be a string, got " + Show(*value));
    return value->get<std::string>();
}

float AssetJson::Number(const Json& object, std::string_view key, const std::string& path,
                        std::optional<float> fallback, float min, float max) const {
    const std::string field = Field(path, key);
    const Json* value = Member(object, key);
    if (value == nullptr) {
        if (fallback)
            return *fallback;
        Fail(field, "is missing");
    }
    if (!value->is_number())
        Fail(field, "must be a number, got " + Show(*value));
    const double d = value->get<double>();
    // The limits are compared after narrowing to float. With a minimum of 0.1f an authored 0.1
    // passes, whereas as a double it would lie just below the float limit and be refused.
    const float f = static_cast<float>(d);
    if (!std::isfinite(f) || f < min || f > max) {
        Fail(field, "must be within " + ShowNumber(min) + ".." + ShowNumber(max) + ", got " +
                        Show(*value));
    }
    return f;
}

int AssetJson::Integer(const Json& object, std::string_view key, const std::string& path,
                       std::optional<int> fallback, int min, int max) const {
    const std::string field = Field(path, key);
    const Json* value = Member(object, key);
    if (value == nullptr) {
        if (fallback)
            return *fallback;
        Fail(field, "is missing");
    }
    // Judges how the number is written: 3 is accepted, 3.0 is a floating-point value and is not.
    if (!value->is_number_integer())
        Fail(field, "must be a whole number, got " + Show(*value));
    // Read wider than int so that 3000000000 is compared at its real size, not after being
    // squeezed into an int. The final cast is exact because the limits are ints.
    const long long i = value->get<long long>();
    if (i < min || i > max) {
        Fail(field, "must be within " + std::to_string(min) + ".." + std::to_string(max) +
                        ", got " + Show(*value));
    }
    return static_cast<int>(i);
}

bool AssetJson::Bool(const Json& object, std::string_view key, const std::string& path,
                     std::optional<bool> fallback) const {
    const std::string field = Field(path, key);
    const Json* value = Member(object, key);
    if (value == nullptr) {
        if (fallback)
            return *fallback;
        Fail(field, "is missing");
    }
    // No conversion takes place: 0, 1 and "true" are refused.
    if (!value->is_boolean())
        Fail(field, "must be true or false, got " + Show(*value));
    return value->get<bool>();
}

glm::vec3 AssetJson::Vec3(const Json& object, std::string_view key, const std::string& path,
                          std::optional<glm::vec3> fallback) const {
    const std::string field = Field(path, key);
    const Json* value = Member(object, key);
    if (value == nullptr) {
        if (fallback)
            return *fallback;
        Fail(field, "is missing");
    }
    if (!value->is_array() || value->size() != 3) {
        Fail(field, "must be [x, y, z], got " + Show(*value));
    }
    glm::vec3 v(0.0f);
    for (std::size_t i = 0; i < 3; ++i) {
        const Json& c = (*value)[i];
        if (!c.is_number() || !std::isfinite(c.get<double>())) {
            // Names the single component, such as "offset[1]", not the whole vector.
            Fail(Index(field, i), "must be a number, got " + Show(c));
        }
        v[static_cast<int>(i)] = static_cast<float>(c.get<double>());
    }
    return v;
}

glm::vec4 AssetJson::Colour(const Json& object, std::string_view key, const std::string& path,
                            std::optional<glm::vec4> fallback) const {
    const std::string field = Field(path, key);
    const Json* value = Member(object, key);
    if (value == nullptr) {
        if (fallback)
            return *fallback;
        Fail(field, "is missing");
    }
    if (!value->is_array() || (value->size() != 3 && value->size() != 4)) {
        Fail(field, "must be [r, g, b] or [r, g, b, a], got " + Show(*value));
    }
    // Starting from ones is what supplies the alpha: [0.2, 0.4, 0.6] fills three channels and
    // leaves the fourth at 1.
    glm::vec4 c(1.0f);
    for (std::size_t i = 0; i < value->size(); ++i) {
        const Json& channel = (*value)[i];
        // The -1 only avoids converting something that is not a number; such a channel fails the
        // next test whatever d holds.
        const double d = channel.is_number() ? channel.get<double>() : -1.0;
        if (!channel.is_number() || !(d >= 0.0 && d <= 1.0)) {
            Fail(Index(field, i), "must be a number within 0..1, got " + Show(channel));
        }
        c[static_cast<int>(i)] = static_cast<float>(d);
    }
    return c;
}

}  // namespace engine::detail
