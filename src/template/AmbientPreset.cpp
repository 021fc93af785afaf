/*
 * Ties the driven materials, their ambiances and the per-scene defaults together. Lookups by
 * index, tag or scene name first find an ambiance, and the result goes either to Activate, which
 * writes everything that ambiance controls, or to ApplyFrom, which writes a single material.
 * Activate pairs captures with Materials by position, so UpdateMaterialList has to run after
 * Materials changes in length or order; ApplyFrom searches by names and does not depend on
 * position.
 */
#include "template/AmbientPreset.h"

#include "kits/basekit/utils/Precondition.h"
#include "platform/render/RenderSettings.h"

using KOZ::Kit::BaseKit::Utils::Precondition;

namespace KOZ::PrototypeTemplate {

namespace {

// Takes any material whose names match a capture, whether or not it is in Materials; fog, camera
// and skybox stay untouched.
void ApplyFrom(const AmbientMaterial* ambient, engine::Material& mat) {
    if (ambient == nullptr)
        return;
    const int index = ambient->GetMaterialIndex(mat);
    if (index != -1)
        ambient->Item(index).ApplyTo(mat);
}

}  // namespace

AmbientMaterial& AmbientPreset::AddAmbient(const engine::Scene* scene) {
    // The returned reference points into the vector, so a later AddAmbient or RemoveAmbient can
    // invalidate it.
    return AmbientMaterials.emplace_back(Materials, this, scene);
}

void AmbientPreset::RemoveAmbient(const AmbientMaterial& mat) {
    for (auto it = AmbientMaterials.begin(); it != AmbientMaterials.end(); ++it) {
        // Comparing addresses means that passing a copy with the same tag and values removes
        // nothing.
        if (&*it == &mat) {
            AmbientMaterials.erase(it);
            return;
        }
    }
}

void AmbientPreset::UpdateMaterialList() {
    for (AmbientMaterial& ambient : AmbientMaterials)
        ambient.UpdateMaterialList(Materials, this);
}

void AmbientPreset::Activate(const AmbientMaterial& ambient, bool instanced,
                             const engine::Scene& scene) const {
    const std::size_t n = Materials.size();
    ambient.ApplyFogColor();
    ambient.ApplyCameraColor(scene);
    ambient.ApplyCustomColors(scene);
    if (instanced)
        ambient.ApplyInstancedMat(scene);
    if (ambient.UseSkybox)
        engine::RenderSettings::SetSkybox(ambient.Skybox());
    // Driven materials come last, so an exception here leaves the fog, camera, sprite and skybox
    // changes in place. With 3 materials and 2 captures, entries 0 and 1 are written and Item(2)
    // throws; captures beyond n are ignored.
    for (std::size_t i = 0; i < n; ++i) {
        Precondition::CheckNotNull(Materials[i]);
        ambient.Item(static_cast<int>(i)).ApplyTo(*Materials[i]);
    }
}

bool AmbientPreset::Active(int targetIndex, bool instanced, const engine::Scene& scene) const {
    const AmbientMaterial* ambient = GetAmbient(targetIndex);
    if (ambient == nullptr)
        return false;
    Activate(*ambient, instanced, scene);
    return true;
}

bool AmbientPreset::Active(std::string_view ambientTag, bool instanced,
                           const engine::Scene& scene) const {
    const AmbientMaterial* ambient = GetAmbient(ambientTag);
    if (ambient == nullptr)
        return false;
    Activate(*ambient, instanced, scene);
    return true;
}

bool AmbientPreset::ActiveAmbientScene(std::string_view sceneName, bool instanced,
                                       const engine::Scene& scene) const {
    const AmbientSceneLink* link = GetSceneLink(sceneName);
    if (link == nullptr)
        return false;
    const AmbientMaterial* ambient = GetAmbient(link->AmbientIndex);
    // An ambiance without captures is refused before anything is changed; with materials to drive,
    // Activate would throw at entry 0 only after the fog and camera steps had run.
    if (ambient == nullptr || ambient->MaterialCount() == 0)
        return false;
    Activate(*ambient, instanced, scene);
    return true;
}

void AmbientPreset::ApplyTo(engine::Material& mat, int ambientIndex) const {
    ApplyFrom(GetAmbient(ambientIndex), mat);
}

void AmbientPreset::ApplyTo(engine::Material& mat, std::string_view ambientTag) const {
    ApplyFrom(GetAmbient(ambientTag), mat);
}

void AmbientPreset::ApplyToFromSceneName(engine::Material& mat, std::string_view sceneName) const {
    const AmbientSceneLink* link = GetSceneLink(sceneName);
    if (link != nullptr)
        ApplyFrom(GetAmbient(link->AmbientIndex), mat);
}

const AmbientMaterial* AmbientPreset::GetAmbient(int ambientIndex) const {
    if (ambientIndex < 0 || ambientIndex >= AmbientCount())
        return nullptr;
    return &AmbientMaterials[static_cast<std::size_t>(ambientIndex)];
}

AmbientMaterial* AmbientPreset::GetAmbient(int ambientIndex) {
    return const_cast<AmbientMaterial*>(std::as_const(*this).GetAmbient(ambientIndex));
}

const AmbientMaterial* AmbientPreset::GetAmbient(std::string_view ambientTag) const {
    for (const AmbientMaterial& ambient : AmbientMaterials) {
        if (ambient.Tag == ambientTag)
            return &ambient;
    }
    return nullptr;
}

glm::vec4 AmbientPreset::GetColor(int ambientIndex, std::string_view id) const {
    const AmbientMaterial* ambient = GetAmbient(ambientIndex);
    // Black stands for a missing ambiance and for a missing colour alike, so the caller cannot
    // tell them apart.
    return ambient != nullptr ? ambient->GetColor(id) : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
}

glm::vec4 AmbientPreset::GetColor(std::string_view ambientTag, std::string_view id) const {
    const AmbientMaterial* ambient = GetAmbient(ambientTag);
    return ambient != nullptr ? ambient->GetColor(id) : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
}

glm::vec4 AmbientPreset::GetColor(const AmbientMaterial& ambient, std::string_view id) {
    return ambient.GetColor(id);
}

const AmbientSceneLink* AmbientPreset::GetSceneLink(std::string_view sceneName) const {
    for (const AmbientSceneLink& link : ScenesAmbient) {
        if (link.SceneName == sceneName)
            return &link;
    }
    return nullptr;
}

const AmbientSceneLink* AmbientPreset::GetSceneLink(int index) const {
    // Several scenes may link to the same ambiance; the one earliest in the list is returned.
    for (const AmbientSceneLink& link : ScenesAmbient) {
        if (link.AmbientIndex == index)
            return &link;
    }
    return nullptr;
}

// The index is not checked here; one that matches no ambiance makes ActiveAmbientScene return
// false later.
void AmbientPreset::SetSceneLink(std::string_view sceneName, int index) {
    for (AmbientSceneLink& link : ScenesAmbient) {
        if (link.SceneName == sceneName) {
            link.AmbientIndex = index;
            return;
        }
    }
    ScenesAmbient.push_back({std::string(sceneName), index});
}

void AmbientPreset::RemoveSceneLink(int ambientIndex) {
    for (auto it = ScenesAmbient.begin(); it != ScenesAmbient.end(); ++it) {
        // Links of further scenes to the same index remain; clearing them all takes repeated
        // calls.
        if (it->AmbientIndex == ambientIndex) {
            ScenesAmbient.erase(it);
            return;
        }
    }
}

}  // namespace KOZ::PrototypeTemplate
