// Plain records naming one shader property and holding its value: what a serialized material
// captures per property, and the named custom colours of an ambiance.
#pragma once

#include <glm/vec4.hpp>

#include <string>
#include <utility>

#include "platform/render/Texture.h"

namespace KOZ::PrototypeTemplate {

/// The shader property a value belongs to.
struct MaterialProperty {
    explicit MaterialProperty(std::string name) : Name(std::move(name)) {}
    std::string Name;
};

/// A colour r, g, b, a (0..1).
struct MaterialColor : MaterialProperty {
    MaterialColor(std::string name, const glm::vec4& value)
        : MaterialProperty(std::move(name)), Value(value) {}
    glm::vec4 Value;
};

struct MaterialFloat : MaterialProperty {
    MaterialFloat(std::string name, float value)
        : MaterialProperty(std::move(name)), Value(value) {}
    float Value;
};

/// A texture asset; nullptr when the property holds none.
struct MaterialTexture : MaterialProperty {
    MaterialTexture(std::string name, engine::TexturePtr value)
        : MaterialProperty(std::move(name)), Value(std::move(value)) {}
    engine::TexturePtr Value;
};

/// Four floats x, y, z, w.
struct MaterialVector : MaterialProperty {
    MaterialVector(std::string name, const glm::vec4& value)
        : MaterialProperty(std::move(name)), Value(value) {}
    glm::vec4 Value;
};

}  // namespace KOZ::PrototypeTemplate
