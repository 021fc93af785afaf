/*
 * Serves two purposes: process-wide global values looked up by name, and the declared property
 * list of a single shader. Floats, vectors and vector arrays live in separate maps, so one name
 * can hold a value in each. Property lookups by name give an index or pointer, while lookups by
 * index go through At, which checks the range.
 */
#include "platform/render/Shader.h"

#include "platform/core/StaticState.h"

#include <map>
#include <stdexcept>
#include <utility>

namespace engine {

namespace {

// std::less<> lets find take a string_view directly, without building a std::string for each
// lookup.
struct Globals {
    std::map<std::string, float, std::less<>> Floats;
    std::map<std::string, glm::vec4, std::less<>> Vectors;
    std::map<std::string, std::vector<glm::vec4>, std::less<>> VectorArrays;
};

Globals& TheGlobals() {
    static Globals globals;
    static const bool registered = StaticState::Register(
        "engine::Shader globals", [] { globals = Globals{}; }, StaticLifetime::Scene);
    (void)registered;
    return globals;
}

// The key string is built only when the name is new; an update just assigns over the stored value.
template <typename Map, typename Value>
void Store(Map& map, std::string_view name, Value value) {
    auto it = map.find(name);
    if (it == map.end()) {
        map.emplace(std::string(name), std::move(value));
    } else {
        it->second = std::move(value);
    }
}

}  // namespace

void Shader::SetGlobalFloat(std::string_view name, float value) {
    Store(TheGlobals().Floats, name, value);
}

float Shader::GetGlobalFloat(std::string_view name) {
    const auto& map = TheGlobals().Floats;
    auto it = map.find(name);
    return it == map.end() ? 0.0f : it->second;
}

void Shader::SetGlobalVector(std::string_view name, const glm::vec4& value) {
    Store(TheGlobals().Vectors, name, value);
}

glm::vec4 Shader::GetGlobalVector(std::string_view name) {
    const auto& map = TheGlobals().Vectors;
    auto it = map.find(name);
    return it == map.end() ? glm::vec4(0.0f) : it->second;
}

void Shader::SetGlobalVectorArray(std::string_view name, std::span<const glm::vec4> values) {
    auto& map = TheGlobals().VectorArrays;
    auto it = map.find(name);
    if (it == map.end())
        it = map.emplace(std::string(name), std::vector<glm::vec4>{}).first;
    // assign keeps the vector's capacity, so the storage grows only when the new array is longer
    // than it has room for.
    it->second.assign(values.begin(), values.end());
}

std::span<const glm::vec4> Shader::GetGlobalVectorArray(std::string_view name) {
    const auto& map = TheGlobals().VectorArrays;
    auto it = map.find(name);
    if (it == map.end())
        return {};
    // The span views the stored vector and doesn't copy it. It must not be kept across a later
    // SetGlobalVectorArray for this name or a reset.
    return it->second;
}

void Shader::ResetGlobals() {
    TheGlobals() = Globals{};
}

// Like the other factories, fills only the fields its kind uses; the rest keep the initialisers of
// ShaderProperty.
ShaderProperty ShaderProperty::Color(std::string name, glm::vec4 defaultValue) {
    ShaderProperty p;
    p.Name = std::move(name);
    p.Type = ShaderPropertyType::Color;
    p.DefaultVector = defaultValue;
    return p;
}

ShaderProperty ShaderProperty::Vector(std::string name, glm::vec4 defaultValue) {
    ShaderProperty p;
    p.Name = std::move(name);
    p.Type = ShaderPropertyType::Vector;
    p.DefaultVector = defaultValue;
    return p;
}

ShaderProperty ShaderProperty::Float(std::string name, float defaultValue) {
    ShaderProperty p;
    p.Name = std::move(name);
    p.Type = ShaderPropertyType::Float;
    p.DefaultFloat = defaultValue;
    return p;
}

ShaderProperty ShaderProperty::Range(std::string name, float min, float max, float defaultValue) {
    ShaderProperty p;
    p.Name = std::move(name);
    p.Type = ShaderPropertyType::Range;
    p.RangeMin = min;
    p.RangeMax = max;
    // Stored as given, without clamping to min..max.
    p.DefaultFloat = defaultValue;
    return p;
}

ShaderProperty ShaderProperty::Texture(std::string name) {
    ShaderProperty p;
    p.Name = std::move(name);
    p.Type = ShaderPropertyType::Texture;
    return p;
}

Shader::Shader(std::string name, std::vector<ShaderProperty> properties)
    : _name(std::move(name)), _properties(std::move(properties)) {}

// A linear scan in declaration order, so with duplicate names the lowest index wins.
int Shader::FindPropertyIndex(std::string_view name) const {
    for (std::size_t i = 0; i < _properties.size(); ++i) {
        if (_properties[i].Name == name)
            return static_cast<int>(i);
    }
    return -1;
}

const ShaderProperty* Shader::FindProperty(std::string_view name) const {
    const int index = FindPropertyIndex(name);
    // Points into _properties, so it is valid only as long as this shader is.
    return index < 0 ? nullptr : &_properties[static_cast<std::size_t>(index)];
}

const ShaderProperty& Shader::At(int index) const {
    // The sign is tested before the cast to an unsigned type. A -1 from FindPropertyIndex
    // therefore ends in the exception.
    if (index < 0 || static_cast<std::size_t>(index) >= _properties.size()) {
        throw std::out_of_range("shader '" + _name + "' has no property at index " +
                                std::to_string(index));
    }
    return _properties[static_cast<std::size_t>(index)];
}

}  // namespace engine
