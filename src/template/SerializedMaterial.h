// The captured property values of one material (colours, floats, textures, vectors, each under
// its shader property name) with the material's asset and shader names, so an ambiance can write
// them back into the live material later.
#pragma once

#include <glm/vec4.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Material.h"
#include "template/MaterialProperty.h"

namespace KOZ::PrototypeTemplate {

class AmbientPreset;

class SerializedMaterial {
public:
    /// An empty entry: no names, nothing captured (a slot that was never filled).
    SerializedMaterial() = default;
    /// Captures the source's colours, vectors and floats in shader property order (ranges and
    /// textures of the shader are skipped), then its textures in the order of its texture
    /// property names. The preset that will own the capture is not used by it.
    explicit SerializedMaterial(const engine::Material& source,
                                const AmbientPreset* preset = nullptr);
    /// Values read back from a stored preset.
    SerializedMaterial(std::string shaderName, std::string assetName,
                       std::vector<MaterialColor> colors, std::vector<MaterialFloat> floats,
                       std::vector<MaterialTexture> textures, std::vector<MaterialVector> vectors);

    /// Writes the values into a live material, driven by that material's own shader: every
    /// colour, vector and float property and every texture name gets the getter's value (so a
    /// property the capture lacks becomes black, zero or no texture).
    void ApplyTo(engine::Material& material) const;

    /// First captured value of that name, else 0 / opaque black / zero vector / no texture.
    float GetFloat(std::string_view pName) const;
    glm::vec4 GetColor(std::string_view pName) const;
    glm::vec4 GetVector(std::string_view pName) const;
    engine::TexturePtr GetTexture(std::string_view pName) const;

    /// Overwrite the first captured value of that name; an unknown name changes nothing.
    void SetFloat(std::string_view pName, float value);
    void SetColor(std::string_view pName, const glm::vec4& value);
    void SetTexture(std::string_view pName, engine::TexturePtr value);
    void SetVector(std::string_view pName, const glm::vec4& value);

    /// Name of the entry at an index; std::out_of_range outside the list.
    const std::string& FloatName(int index) const;
    const std::string& ColorName(int index) const;
    const std::string& TextureName(int index) const;
    const std::string& VectorName(int index) const;

    int FloatCount() const { return static_cast<int>(_floats.size()); }
    int ColorCount() const { return static_cast<int>(_colors.size()); }
    int TextureCount() const { return static_cast<int>(_textures.size()); }
    int VectorCount() const { return static_cast<int>(_vectors.size()); }
    const std::string& AssetName() const { return _assetName; }
    const std::string& ShaderName() const { return _shaderName; }
    /// Never captured: no shader name and no asset name.
    bool IsEmpty() const { return _shaderName.empty() && _assetName.empty(); }

    /// The captured lists, in order (the preset writer stores them as they are).
    const std::vector<MaterialColor>& Colors() const { return _colors; }
    const std::vector<MaterialFloat>& Floats() const { return _floats; }
    const std::vector<MaterialTexture>& Textures() const { return _textures; }
    const std::vector<MaterialVector>& Vectors() const { return _vectors; }

private:
    std::string _shaderName;
    std::string _assetName;
    std::vector<MaterialColor> _colors;
    std::vector<MaterialFloat> _floats;
    std::vector<MaterialTexture> _textures;
    std::vector<MaterialVector> _vectors;
};

}  // namespace KOZ::PrototypeTemplate
