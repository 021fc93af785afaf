// The shared materials of the authored content, one per name: the level loader, the scenery and
// the ambiance presets all resolve a material name here, so a change to one (an ambiance being
// activated) shows on every renderer that names it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Shader.h"

namespace engine {

class MaterialTable {
public:
    /// The shader of plain materials: "Standard", with "_Color" and "_MainTex".
    static ShaderPtr StandardShader();

    /// Names never seen before get a material of `defaultShader` (null: StandardShader()).
    explicit MaterialTable(ShaderPtr defaultShader = nullptr);

    /// The material of that name; the first call for a name makes it with the default shader.
    MaterialPtr GetOrCreate(const std::string& name);
    /// The material of that name, or nullptr.
    MaterialPtr Find(std::string_view name) const;
    /// Adds a material made elsewhere (another shader, set-up values); a null material is
    /// refused with std::invalid_argument("Object is null"), a name already in the table with
    /// std::invalid_argument naming it.
    void Add(MaterialPtr material);
    /// The names in the table, sorted.
    std::vector<std::string> Names() const;
    int Count() const { return static_cast<int>(_materials.size()); }

    /// A resolver for LevelContentLoader (GetOrCreate); it keeps the table alive.
    static std::function<MaterialPtr(const std::string&)> Resolver(
        std::shared_ptr<MaterialTable> table);

private:
    ShaderPtr _defaultShader;
    std::map<std::string, MaterialPtr, std::less<>> _materials;
};

}  // namespace engine
