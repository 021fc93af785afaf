// A material: a shader plus values by property name (colours and vectors share one four-float
// slot per name, floats and ranges one float, textures a pointer with scale and offset). Shared
// materials are assets; a renderer makes its own instance by copying one.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace engine {

class Material;
using MaterialPtr = std::shared_ptr<Material>;

class Material {
public:
    /// Names used by the convenience accessors.
    static constexpr const char* ColorProperty = "_Color";
    static constexpr const char* MainTextureProperty = "_MainTex";

    /// A material of this shader with the shader's defaults; a null shader is refused with
    /// std::invalid_argument("Object is null").
    Material(std::string name, ShaderPtr shader);
    /// A copy of every value; the copy is not marked as an instance.
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    const std::string& Name() const { return _name; }
    void SetName(std::string name);
    const Shader& GetShader() const { return *_shader; }
    const ShaderPtr& ShaderPointer() const { return _shader; }
    /// Changes the shader and keeps the values already set (as a shader swap does).
    void SetShader(ShaderPtr shader);

    /// True when the shader declares a property with this name.
    bool HasProperty(std::string_view name) const;

    /// Value set for the name, else the shader's default, else zero.
    glm::vec4 GetColor(std::string_view name) const;
    void SetColor(std::string_view name, const glm::vec4& value);
    glm::vec4 GetVector(std::string_view name) const;
    void SetVector(std::string_view name, const glm::vec4& value);
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    int GetInt(std::string_view name) const;
    void SetInt(std::string_view name, int value);
    /// The texture for the name; nullptr when none is set.
    TexturePtr GetTexture(std::string_view name) const;
    void SetTexture(std::string_view name, TexturePtr texture);
    glm::vec2 GetTextureScale(std::string_view name) const;
    void SetTextureScale(std::string_view name, const glm::vec2& scale);
    glm::vec2 GetTextureOffset(std::string_view name) const;
    void SetTextureOffset(std::string_view name, const glm::vec2& offset);

    /// Texture property names: the shader's texture properties in declaration order, then any
    /// other name a texture was set under, in the order first set.
    const std::vector<std::string>& GetTexturePropertyNames() const { return _textureNames; }

    /// "_Color" and "_MainTex" shortcuts.
    glm::vec4 Color() const { return GetColor(ColorProperty); }
    void SetColor(const glm::vec4& value) { SetColor(ColorProperty, value); }
    TexturePtr MainTexture() const { return GetTexture(MainTextureProperty); }
    void SetMainTexture(TexturePtr texture) { SetTexture(MainTextureProperty, std::move(texture)); }
    glm::vec2 MainTextureScale() const { return GetTextureScale(MainTextureProperty); }
    void SetMainTextureScale(const glm::vec2& s) { SetTextureScale(MainTextureProperty, s); }

    /// Copies every value (not the name or shader) from another material.
    void CopyPropertiesFrom(const Material& other);

    /// A new material with the same name, shader and values, marked as an instance. Instances
    /// keep the source's name, so lookups by asset name still find them.
    MaterialPtr Instantiate() const;
    bool IsInstance() const { return _isInstance; }

    /// Bumped by every change, so a renderer knows when to upload again.
    std::uint64_t Version() const { return _version; }

private:
    struct VectorValue {
        std::string Name;
        glm::vec4 Value;
    };
    struct FloatValue {
        std::string Name;
        float Value;
    };
    struct TextureValue {
        std::string Name;
        TexturePtr Value;
        glm::vec2 Scale{1.0f};
        glm::vec2 Offset{0.0f};
    };

    glm::vec4 VectorOrDefault(std::string_view name) const;
    TextureValue* FindTexture(std::string_view name);
    const TextureValue* FindTexture(std::string_view name) const;
    TextureValue& TextureSlot(std::string_view name);
    void RebuildTextureNames();

    std::string _name;
    ShaderPtr _shader;
    std::vector<VectorValue> _vectors;
    std::vector<FloatValue> _floats;
    std::vector<TextureValue> _textures;
    std::vector<std::string> _textureNames;
    bool _isInstance = false;
    std::uint64_t _version = 1;
};

}  // namespace engine
