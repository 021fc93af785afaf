// An ambiance preset: the shared materials it drives, any number of ambiances for them, and the
// default ambiance per scene name. Activating an ambiance writes its values into the driven
// materials, the render settings, the main camera, the sprites that ask for a named colour and,
// when instanced, the per-object material instances of AmbientRenderer objects.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Material.h"
#include "template/AmbientMaterial.h"

namespace engine {
class Scene;
}

namespace KOZ::PrototypeTemplate {

/// The default ambiance of a scene.
struct AmbientSceneLink {
    std::string SceneName;
    /// Index into the preset's ambiances.
    int AmbientIndex = 0;
};

class AmbientPreset {
public:
    /// The shared materials driven, in order; entry i of every ambiance captures entry i.
    std::vector<engine::MaterialPtr> Materials;
    std::vector<AmbientMaterial> AmbientMaterials;
    std::vector<AmbientSceneLink> ScenesAmbient;

    int AmbientCount() const { return static_cast<int>(AmbientMaterials.size()); }

    /// Appends an ambiance captured from the materials' current values and the current fog and
    /// (main camera of `scene`, when given) background colours; returns it.
    AmbientMaterial& AddAmbient(const engine::Scene* scene = nullptr);
    /// Removes the ambiance at that address (nothing when it is not one of this preset's).
    void RemoveAmbient(const AmbientMaterial& mat);
    /// Keeps every ambiance in step with Materials.
    void UpdateMaterialList();

    /// Activates the ambiance at that index; false when there is none.
    bool Active(int targetIndex, bool instanced, const engine::Scene& scene) const;
    /// Activates the first ambiance with that tag; false when there is none.
    bool Active(std::string_view ambientTag, bool instanced, const engine::Scene& scene) const;
    /// Activates the ambiance linked to the scene name; false without a link, with a link to no
    /// ambiance, or when the linked ambiance is empty (holds no serialized material).
    bool ActiveAmbientScene(std::string_view sceneName, bool instanced,
                            const engine::Scene& scene) const;

    /// Applies the ambiance's capture of `mat` (same shader and asset names) to it; nothing when
    /// the ambiance or the capture is missing.
    void ApplyTo(engine::Material& mat, int ambientIndex) const;
    void ApplyTo(engine::Material& mat, std::string_view ambientTag) const;
    void ApplyToFromSceneName(engine::Material& mat, std::string_view sceneName) const;

    /// The ambiance, or nullptr.
    const AmbientMaterial* GetAmbient(int ambientIndex) const;
    AmbientMaterial* GetAmbient(int ambientIndex);
    const AmbientMaterial* GetAmbient(std::string_view ambientTag) const;

    /// The ambiance's custom colour, or opaque black when the ambiance is missing.
    glm::vec4 GetColor(int ambientIndex, std::string_view id) const;
    glm::vec4 GetColor(std::string_view ambientTag, std::string_view id) const;
    static glm::vec4 GetColor(const AmbientMaterial& ambient, std::string_view id);

    /// First link of that scene name / first link to that ambiance index, or nullptr.
    const AmbientSceneLink* GetSceneLink(std::string_view sceneName) const;
    const AmbientSceneLink* GetSceneLink(int index) const;
    /// Re-points the scene's link, or appends one.
    void SetSceneLink(std::string_view sceneName, int index);
    /// Removes the first link to that ambiance index.
    void RemoveSceneLink(int ambientIndex);

    /// The activation of one ambiance (fog, camera, sprites, instances, skybox, then the driven
    /// materials). std::out_of_range at the first driven material the ambiance lacks.
    void Activate(const AmbientMaterial& ambient, bool instanced, const engine::Scene& scene) const;
};

}  // namespace KOZ::PrototypeTemplate
