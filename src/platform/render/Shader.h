// A shader as the material model sees it: a name and an ordered list of typed properties with
// their defaults. The desktop renderer maps shader names onto its own GL programs.
#pragma once

#include <glm/vec4.hpp>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Kind of a shader property; the numbers are part of stored data.
enum class ShaderPropertyType : int { Color = 0, Vector = 1, Float = 2, Range = 3, Texture = 4 };

/// One declared property of a shader.
struct ShaderProperty {
    std::string Name;
    ShaderPropertyType Type = ShaderPropertyType::Float;
    /// Default of a colour or vector property.
    glm::vec4 DefaultVector{0.0f};
    /// Default of a float or range property.
    float DefaultFloat = 0.0f;
    /// Limits of a range property.
    float RangeMin = 0.0f;
    float RangeMax = 1.0f;

    static ShaderProperty Color(std::string name, glm::vec4 defaultValue = glm::vec4(1.0f));
    static ShaderProperty Vector(std::string name, glm::vec4 defaultValue = glm::vec4(0.0f));
    static ShaderProperty Float(std::string name, float defaultValue = 0.0f);
    static ShaderProperty Range(std::string name, float min, float max, float defaultValue);
    static ShaderProperty Texture(std::string name);
};

class Shader {
public:
    explicit Shader(std::string name, std::vector<ShaderProperty> properties = {});

    const std::string& Name() const { return _name; }

    /// Number of declared properties.
    int GetPropertyCount() const { return static_cast<int>(_properties.size()); }
    /// Name and kind of the property at an index; std::out_of_range outside 0..count-1.
    const std::string& GetPropertyName(int index) const { return At(index).Name; }
    ShaderPropertyType GetPropertyType(int index) const { return At(index).Type; }
    const ShaderProperty& GetProperty(int index) const { return At(index); }
    /// Index of the first property with this name, or -1.
    int FindPropertyIndex(std::string_view name) const;
    /// The first property with this name, or nullptr.
    const ShaderProperty* FindProperty(std::string_view name) const;
    const std::vector<ShaderProperty>& Properties() const { return _properties; }

    /// Values every material sees (the grass reads its benders from them). Process-wide, like
    /// the renderer they feed; ResetGlobals() clears them for scene teardown and tests.
    static void SetGlobalFloat(std::string_view name, float value);
    /// The global float, or 0 when never set.
    static float GetGlobalFloat(std::string_view name);
    static void SetGlobalVector(std::string_view name, const glm::vec4& value);
    /// The global vector, or zero when never set.
    static glm::vec4 GetGlobalVector(std::string_view name);
    /// Replaces a global vector array; its storage is reused, so a per-frame update of the
    /// same length allocates nothing.
    static void SetGlobalVectorArray(std::string_view name, std::span<const glm::vec4> values);
    /// The global vector array, empty when never set.
    static std::span<const glm::vec4> GetGlobalVectorArray(std::string_view name);
    static void ResetGlobals();

private:
    const ShaderProperty& At(int index) const;

    std::string _name;
    std::vector<ShaderProperty> _properties;
};

using ShaderPtr = std::shared_ptr<const Shader>;

}  // namespace engine
