/*
 * Stores a material's values in small lists of named entries, one list each for vectors, floats
 * and textures, searched from the front. Vector and float reads fall back from the list to a
 * shader default of a fitting type and then to zero; writes update or append an entry without
 * asking whether the shader declares the name. The setters raise the version, and the cached
 * texture names are rebuilt wherever the shader or the set of texture entries changes.
 */
#include "platform/render/Material.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace engine {

namespace {

// The result points into the vector, so it holds only until the next append to that list. It is
// const when the list is const, which lets const and mutable callers share one search.
template <typename Entries>
auto* FindEntry(Entries& entries, std::string_view name) {
    for (auto& e : entries) {
        if (e.Name == name)
            return &e;
    }
    // Both returns must deduce the same pointer type, hence the cast. decltype does not evaluate
    // entries[0], so an empty list is fine here.
    return static_cast<decltype(&entries[0])>(nullptr);
}

}  // namespace

Material::Material(std::string name, ShaderPtr shader)
    : _name(std::move(name)), _shader(std::move(shader)) {
    if (_shader == nullptr)
        throw std::invalid_argument("Object is null");
    RebuildTextureNames();
}

void Material::SetName(std::string name) {
    _name = std::move(name);
    ++_version;
}

void Material::SetShader(ShaderPtr shader) {
    if (shader == nullptr)
        throw std::invalid_argument("Object is null");
    _shader = std::move(shader);
    // The cached names start with the shader's own texture properties, so they go stale with the
    // old shader.
    RebuildTextureNames();
    ++_version;
}

bool Material::HasProperty(std::string_view name) const {
    return _shader->FindPropertyIndex(name) >= 0;
}

glm::vec4 Material::VectorOrDefault(std::string_view name) const {
    if (const auto* e = FindEntry(_vectors, name))
        return e->Value;
    if (const auto* p = _shader->FindProperty(name)) {
        // A name the shader declares with another type, such as a float, gives zero here and not
        // its DefaultVector.
        if (p->Type == ShaderPropertyType::Color || p->Type == ShaderPropertyType::Vector) {
            return p->DefaultVector;
        }
    }
    return glm::vec4(0.0f);
}

glm::vec4 Material::GetColor(std::string_view name) const {
    return VectorOrDefault(name);
}
glm::vec4 Material::GetVector(std::string_view name) const {
    return VectorOrDefault(name);
}

void Material::SetColor(std::string_view name, const glm::vec4& value) {
    SetVector(name, value);
}

void Material::SetVector(std::string_view name, const glm::vec4& value) {
    if (auto* e = FindEntry(_vectors, name)) {
        e->Value = value;
    } else {
        _vectors.push_back({std::string(name), value});
    }
    ++_version;
}

float Material::GetFloat(std::string_view name) const {
    if (const auto* e = FindEntry(_floats, name))
        return e->Value;
    if (const auto* p = _shader->FindProperty(name)) {
        if (p->Type == ShaderPropertyType::Float || p->Type == ShaderPropertyType::Range) {
            return p->DefaultFloat;
        }
    }
    return 0.0f;
}

void Material::SetFloat(std::string_view name, float value) {
    if (auto* e = FindEntry(_floats, name)) {
        e->Value = value;
    } else {
        _floats.push_back({std::string(name), value});
    }
    ++_version;
}

int Material::GetInt(std::string_view name) const {
    // Ints share the float entries. Rounding, not truncation, brings back a value stored slightly
    // low, so 2.9999 reads as 3; halves go away from zero.
    return static_cast<int>(std::lround(GetFloat(name)));
}

void Material::SetInt(std::string_view name, int value) {
    SetFloat(name, static_cast<float>(value));
}

Material::TextureValue* Material::FindTexture(std::string_view name) {
    return FindEntry(_textures, name);
}

const Material::TextureValue* Material::FindTexture(std::string_view name) const {
    return FindEntry(_textures, name);
}

// Finds or appends the entry for a name. A new one starts with no texture, scale 1 and offset 0,
// so scale or offset can be set before the texture. The reference lasts until the next append, and
// raising the version is left to the caller.
Material::TextureValue& Material::TextureSlot(std::string_view name) {
    if (auto* e = FindTexture(name))
        return *e;
    _textures.push_back({std::string(name), nullptr});
    RebuildTextureNames();
    return _textures.back();
}

TexturePtr Material::GetTexture(std::string_view name) const {
    const auto* e = FindTexture(name);
    return e != nullptr ? e->Value : nullptr;
}

void Material::SetTexture(std::string_view name, TexturePtr texture) {
    TextureSlot(name).Value = std::move(texture);
    ++_version;
}

glm::vec2 Material::GetTextureScale(std::string_view name) const {
    const auto* e = FindTexture(name);
    return e != nullptr ? e->Scale : glm::vec2(1.0f);
}

void Material::SetTextureScale(std::string_view name, const glm::vec2& scale) {
    TextureSlot(name).Scale = scale;
    ++_version;
}

glm::vec2 Material::GetTextureOffset(std::string_view name) const {
    const auto* e = FindTexture(name);
    return e != nullptr ? e->Offset : glm::vec2(0.0f);
}

void Material::SetTextureOffset(std::string_view name, const glm::vec2& offset) {
    TextureSlot(name).Offset = offset;
    ++_version;
}

// Collects each name once, shader properties first. With a shader declaring _MainTex and entries
// set for _Mask and then _MainTex, the result is _MainTex, _Mask.
void Material::RebuildTextureNames() {
    _textureNames.clear();
    for (const auto& p : _shader->Properties()) {
        if (p.Type != ShaderPropertyType::Texture)
            continue;
        if (std::find(_textureNames.begin(), _textureNames.end(), p.Name) == _textureNames.end()) {
            _textureNames.push_back(p.Name);
        }
    }
    for (const auto& t : _textures) {
        if (std::find(_textureNames.begin(), _textureNames.end(), t.Name) == _textureNames.end()) {
            _textureNames.push_back(t.Name);
        }
    }
}

void Material::CopyPropertiesFrom(const Material& other) {
    _vectors = other._vectors;
    _floats = other._floats;
    _textures = other._textures;
    // This material keeps its own shader, so its name list can differ from the other's and is
    // rebuilt, not copied.
    RebuildTextureNames();
    ++_version;
}

MaterialPtr Material::Instantiate() const {
    auto copy = std::make_shared<Material>(*this);
    copy->_isInstance = true;
    copy->_version = 1;
    return copy;
}

}  // namespace engine
