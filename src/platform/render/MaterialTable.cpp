/*
 * Keeps shared materials in a map ordered by name. GetOrCreate adds what is missing, Find only
 * looks, and Add refuses to replace an entry, so a pointer handed out for a name stays the table's
 * material for it.
 */
#include "platform/render/MaterialTable.h"

#include <functional>
#include <stdexcept>
#include <utility>

namespace engine {

ShaderPtr MaterialTable::StandardShader() {
    // Built on the first call and then shared, so tables made without a shader all use the same
    // one.
    static const ShaderPtr shader = std::make_shared<const Shader>(
        "Standard",
        std::vector<ShaderProperty>{ShaderProperty::Color(Material::ColorProperty),
                                    ShaderProperty::Texture(Material::MainTextureProperty)});
    return shader;
}

MaterialTable::MaterialTable(ShaderPtr defaultShader)
    : _defaultShader(defaultShader ? std::move(defaultShader) : StandardShader()) {}

MaterialPtr MaterialTable::GetOrCreate(const std::string& name) {
    auto it = _materials.find(name);
    if (it == _materials.end())
        it = _materials.emplace(name, std::make_shared<Material>(name, _defaultShader)).first;
    return it->second;
}

MaterialPtr MaterialTable::Find(std::string_view name) const {
    const auto it = _materials.find(name);
    return it == _materials.end() ? nullptr : it->second;
}

void MaterialTable::Add(MaterialPtr material) {
    if (material == nullptr)
        throw std::invalid_argument("Object is null");
    // Copied first because the pointer is moved into emplace: the key and the error message both
    // need the name, and the pointer may be empty by then.
    const std::string name = material->Name();
    if (!_materials.emplace(name, std::move(material)).second)
        throw std::invalid_argument("the material table already has a material named \"" + name +
                                    "\"");
}

std::vector<std::string> MaterialTable::Names() const {
    std::vector<std::string> names;
    names.reserve(_materials.size());
    for (const auto& [name, material] : _materials)
        names.push_back(name);
    return names;
}

std::function<MaterialPtr(const std::string&)> MaterialTable::Resolver(
    std::shared_ptr<MaterialTable> table) {
    if (table == nullptr)
        throw std::invalid_argument("Object is null");
    return [table = std::move(table)](const std::string& name) { return table->GetOrCreate(name); };
}

}  // namespace engine
