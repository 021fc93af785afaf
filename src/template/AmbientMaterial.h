// One ambiance (a visual theme): a captured value set per driven material, a fog colour, a camera
// background colour, a skybox and named custom colours for flat sprites and interface graphics.
// Operations that reach the scene (main camera, sprites, per-object renderers) take it as an
// argument: a preset is an asset and belongs to no scene.
#pragma once

#include <glm/vec4.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Material.h"
#include "template/MaterialProperty.h"
#include "template/SerializedMaterial.h"

namespace engine {
class Scene;
}

namespace KOZ::PrototypeTemplate {

class AmbientPreset;

class AmbientMaterial {
public:
    /// Captures every material of `sourceList` in order, the current render fog colour and, when
    /// `scene` has a main camera, its background colour (else all zero). No custom colours.
    AmbientMaterial(const std::vector<engine::MaterialPtr>& sourceList, const AmbientPreset* preset,
                    const engine::Scene* scene);
    /// Values read back from a stored preset.
    AmbientMaterial(std::string tag, bool useFogColor, bool useSkybox, bool useBackgroundColor,
                    std::vector<SerializedMaterial> materials, const glm::vec4& fogColor,
                    const glm::vec4& camColor, engine::MaterialPtr skybox,
                    std::vector<MaterialColor> customColors);

    std::string Tag;
    bool UseFogColor = false;
    bool UseSkybox = false;
    bool UseBackgroundColor = false;

    const glm::vec4& FogColor() const { return _fogColor; }
    const glm::vec4& CameraColor() const { return _camColor; }
    /// nullptr when the ambiance has none.
    const engine::MaterialPtr& Skybox() const { return _skybox; }
    int MaterialCount() const { return static_cast<int>(_materials.size()); }
    int ColorCount() const { return static_cast<int>(_customColors.size()); }
    /// The serialized material at an index; std::out_of_range outside the list.
    const SerializedMaterial& Item(int index) const;
    SerializedMaterial& Item(int index);
    const std::vector<MaterialColor>& CustomColors() const { return _customColors; }

    /// First custom colour of that name / at that index, or nullptr.
    const MaterialColor* GetColorMaterial(std::string_view colorName) const;
    const MaterialColor* GetColorMaterial(int index) const;
    /// Its value, or opaque black when there is none.
    glm::vec4 GetColor(std::string_view colorName) const;
    glm::vec4 GetColor(int index) const;
    void AddColor(MaterialColor namedColor);
    /// Removes the first entry equal to it (same name and value).
    void DelColor(const MaterialColor& namedColor);

    /// Index of the first capture of this material (same shader name and asset name), or -1.
    int GetMaterialIndex(const engine::Material& mat) const;

    void SetSkybox(engine::MaterialPtr skybox);
    /// Makes the skybox the render skybox when UseSkybox.
    void ApplySkybox() const;
    void SetFogColor(const glm::vec4& c);
    /// Sets the render fog colour when UseFogColor.
    void ApplyFogColor() const;
    void SetCameraColor(const glm::vec4& c, const engine::Scene& scene);
    /// Sets the main camera's background when there is one and UseBackgroundColor.
    void ApplyCameraColor(const engine::Scene& scene) const;
    /// Recolours every AmbientSprite of the scene whose ColorID names a custom colour.
    void ApplyCustomColors(const engine::Scene& scene) const;
    /// Every AmbientRenderer of the scene applies this ambiance to its own material instance.
    void ApplyInstancedMat(const engine::Scene& scene) const;

    /// Grows (fresh captures) or shrinks the list to the source list's size, then
    /// CheckIntegrity.
    void UpdateMaterialList(const std::vector<engine::MaterialPtr>& sourceList,
                            const AmbientPreset* ambients);
    /// Recaptures every entry whose shader or asset name no longer matches the source entry at
    /// its index; matching entries keep their values.
    void CheckIntegrity(const std::vector<engine::MaterialPtr>& sourceList,
                        const AmbientPreset* ambients);
    /// True when an entry is empty or no longer matches the source entry at its index. The
    /// source list must be at least as long as this ambiance's list (std::out_of_range).
    bool NeedRefresh(const std::vector<engine::MaterialPtr>& sourceList) const;

private:
    std::vector<SerializedMaterial> _materials;
    glm::vec4 _fogColor{0.0f};
    glm::vec4 _camColor{0.0f};
    engine::MaterialPtr _skybox;
    std::vector<MaterialColor> _customColors;
};

}  // namespace KOZ::PrototypeTemplate
