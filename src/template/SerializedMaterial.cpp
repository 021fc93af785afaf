/*
 * Copies a material's properties into four name-and-value lists and writes them back on request.
 * Capture walks the source's shader and texture names, whereas ApplyTo walks the target's and
 * looks each name up through the getters, so the target decides what is written and gaps become
 * defaults. Lookups are linear and the first match wins, for getters and setters alike. Setters
 * edit only the captured copy; a live material receives the edits when ApplyTo is next called on
 * it.
 */
#include "template/SerializedMaterial.h"

#include <stdexcept>
#include <utility>

namespace KOZ::PrototypeTemplate {

namespace {

// Returns a pointer into the vector, usable only until the list reallocates or goes away. Null
// means no such name, which the setters treat as nothing to do.
template <typename Record>
Record* FindFirst(std::vector<Record>& list, std::string_view name) {
    for (Record& r : list) {
        if (r.Name == name)
            return &r;
    }
    return nullptr;
}

template <typename Record>
const Record* FindFirst(const std::vector<Record>& list, std::string_view name) {
    for (const Record& r : list) {
        if (r.Name == name)
            return &r;
    }
    return nullptr;
}

template <typename Record>
const std::string& NameAt(const std::vector<Record>& list, int index, const char* kind) {
    // Negative values are rejected before the cast to an unsigned type. For a list of 3, index 3
    // reports "outside 0..2"; an empty list rejects every index and reports 0..-1.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
        throw std::out_of_range(std::string("SerializedMaterial: ") + kind + " index " +
                                std::to_string(index) + " is outside 0.." +
                                std::to_string(static_cast<int>(list.size()) - 1));
    }
    return list[static_cast<std::size_t>(index)].Name;
}

}  // namespace

SerializedMaterial::SerializedMaterial(const engine::Material& source, const AmbientPreset*)
    : _shaderName(source.GetShader().Name()), _assetName(source.Name()) {
    const engine::Shader& shader = source.GetShader();
    for (int i = 0; i < shader.GetPropertyCount(); ++i) {
        const std::string& name = shader.GetPropertyName(i);
        switch (shader.GetPropertyType(i)) {
            case engine::ShaderPropertyType::Color:
                _colors.emplace_back(name, source.GetColor(name));
                break;
            case engine::ShaderPropertyType::Vector:
                _vectors.emplace_back(name, source.GetVector(name));
                break;
            case engine::ShaderPropertyType::Float:
                _floats.emplace_back(name, source.GetFloat(name));
                break;
            // Ranges are not captured, and ApplyTo skips them too, so a live material keeps its
            // own range values. Textures are left to the loop below; handling them here as well
            // would add them twice.
            case engine::ShaderPropertyType::Range:
            case engine::ShaderPropertyType::Texture:
                break;
        }
    }
    for (const std::string& name : source.GetTexturePropertyNames())
        _textures.emplace_back(name, source.GetTexture(name));
}

// Takes the lists as given: duplicate names are not merged, and a later duplicate stays hidden
// from the name lookups though it still counts and has an index.
SerializedMaterial::SerializedMaterial(std::string shaderName, std::string assetName,
                                       std::vector<MaterialColor> colors,
                                       std::vector<MaterialFloat> floats,
                                       std::vector<MaterialTexture> textures,
                                       std::vector<MaterialVector> vectors)
    : _shaderName(std::move(shaderName)),
      _assetName(std::move(assetName)),
      _colors(std::move(colors)),
      _floats(std::move(floats)),
      _textures(std::move(textures)),
      _vectors(std::move(vectors)) {}

// Each name is looked up only in the list of the type the target's shader declares. A name
// captured as a vector but declared a colour by the target is therefore written as opaque black,
// unless a colour of that name was captured too. Captured entries the target lacks are ignored,
// and the stored shader name is not compared.
void SerializedMaterial::ApplyTo(engine::Material& material) const {
    const engine::Shader& shader = material.GetShader();
    for (int i = 0; i < shader.GetPropertyCount(); ++i) {
        const std::string& name = shader.GetPropertyName(i);
        switch (shader.GetPropertyType(i)) {
            case engine::ShaderPropertyType::Color:
                material.SetColor(name, GetColor(name));
                break;
            case engine::ShaderPropertyType::Vector:
                material.SetVector(name, GetVector(name));
                break;
            case engine::ShaderPropertyType::Float:
                material.SetFloat(name, GetFloat(name));
                break;
            case engine::ShaderPropertyType::Range:
            case engine::ShaderPropertyType::Texture:
                break;
        }
    }
    // A first SetTexture of a shader's texture property rebuilds the material's name list, so
    // walk it by index with a copy of each name.
    const std::vector<std::string>& names = material.GetTexturePropertyNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string name = names[i];
        material.SetTexture(name, GetTexture(name));
    }
}

float SerializedMaterial::GetFloat(std::string_view pName) const {
    const MaterialFloat* r = FindFirst(_floats, pName);
    return r != nullptr ? r->Value : 0.0f;
}

glm::vec4 SerializedMaterial::GetColor(std::string_view pName) const {
    const MaterialColor* r = FindFirst(_colors, pName);
    // The alpha of a missing colour is 1, unlike the zero w of a missing vector.
    return r != nullptr ? r->Value : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
}

glm::vec4 SerializedMaterial::GetVector(std::string_view pName) const {
    const MaterialVector* r = FindFirst(_vectors, pName);
    return r != nullptr ? r->Value : glm::vec4(0.0f);
}

engine::TexturePtr SerializedMaterial::GetTexture(std::string_view pName) const {
    const MaterialTexture* r = FindFirst(_textures, pName);
    // Null covers both an unknown name and an entry that holds no texture; the names from
    // TextureName tell them apart.
    return r != nullptr ? r->Value : nullptr;
}

// The setters never add entries, so editing leaves counts and indexes unchanged.
void SerializedMaterial::SetFloat(std::string_view pName, float value) {
    if (MaterialFloat* r = FindFirst(_floats, pName))
        r->Value = value;
}

void SerializedMaterial::SetColor(std::string_view pName, const glm::vec4& value) {
    if (MaterialColor* r = FindFirst(_colors, pName))
        r->Value = value;
}

void SerializedMaterial::SetTexture(std::string_view pName, engine::TexturePtr value) {
    if (MaterialTexture* r = FindFirst(_textures, pName))
        r->Value = std::move(value);
}

void SerializedMaterial::SetVector(std::string_view pName, const glm::vec4& value) {
    if (MaterialVector* r = FindFirst(_vectors, pName))
        r->Value = value;
}

const std::string& SerializedMaterial::FloatName(int index) const {
    return NameAt(_floats, index, "float");
}
const std::string& SerializedMaterial::ColorName(int index) const {
    return NameAt(_colors, index, "colour");
}
const std::string& SerializedMaterial::TextureName(int index) const {
    return NameAt(_textures, index, "texture");
}
const std::string& SerializedMaterial::VectorName(int index) const {
    return NameAt(_vectors, index, "vector");
}

}  // namespace KOZ::PrototypeTemplate
