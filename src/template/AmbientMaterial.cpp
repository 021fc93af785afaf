/*
 * Holds the captured values of one ambiance and pushes them out to the render settings, the
 * camera, sprites and renderers. Captures are tied to materials in two ways: by position, when the
 * list is compared with a source list, and by shader and asset name, when a single material is
 * looked up. Setters store the value first and then call the matching apply method, which writes
 * it out only when its flag is on. UpdateMaterialList resizes the captures and then lets
 * CheckIntegrity replace those whose names differ. Passes over sprites and renderers reach only
 * active objects.
 */
#include "template/AmbientMaterial.h"

#include <stdexcept>
#include <utility>

#include "kits/basekit/utils/Precondition.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "template/AmbientRenderer.h"
#include "template/AmbientSprite.h"

using KOZ::Kit::BaseKit::Utils::Precondition;

namespace KOZ::PrototypeTemplate {

namespace {

// The null check comes before the dereference, and i must already be below the list's size because
// operator[] does not check it.
const engine::Material& Source(const std::vector<engine::MaterialPtr>& list, std::size_t i) {
    Precondition::CheckNotNull(list[i]);
    return *list[i];
}

// Identity is the pair of names, not the object's address, so two materials sharing both names are
// interchangeable here.
bool Matches(const SerializedMaterial& entry, const engine::Material& mat) {
    return entry.ShaderName() == mat.GetShader().Name() && entry.AssetName() == mat.Name();
}

/// Calls fn on every component of type T on an active object, without gathering them (an
/// activation then allocates nothing).
template <typename T, typename Fn>
void ForEachActive(const engine::Scene& scene, Fn&& fn) {
    scene.ForEachObject([&](engine::GameObject& object) {
        // Skips objects that are not active in the hierarchy and those already marked for
        // destruction, so ApplyCustomColors and ApplyInstancedMat do not reach them.
        if (object.ActiveInHierarchy() && !object.IsMarkedForDestroy())
            object.ForEachComponent<T>(fn);
    });
}

}  // namespace

AmbientMaterial::AmbientMaterial(const std::vector<engine::MaterialPtr>& sourceList,
                                 const AmbientPreset* preset, const engine::Scene* scene)
    : _fogColor(engine::RenderSettings::FogColor()) {
    _materials.reserve(sourceList.size());
    for (std::size_t i = 0; i < sourceList.size(); ++i)
        _materials.emplace_back(Source(sourceList, i), preset);
    if (scene != nullptr) {
        if (const engine::Camera* camera = engine::Camera::Main(*scene))
            _camColor = camera->BackgroundColor();
    }
}

AmbientMaterial::AmbientMaterial(std::string tag, bool useFogColor, bool useSkybox,
                                 bool useBackgroundColor, std::vector<SerializedMaterial> materials,
                                 const glm::vec4& fogColor, const glm::vec4& camColor,
                                 engine::MaterialPtr skybox,
                                 std::vector<MaterialColor> customColors)
    : Tag(std::move(tag)),
      UseFogColor(useFogColor),
      UseSkybox(useSkybox),
      UseBackgroundColor(useBackgroundColor),
      _materials(std::move(materials)),
      _fogColor(fogColor),
      _camColor(camColor),
      _skybox(std::move(skybox)),
      _customColors(std::move(customColors)) {}

const SerializedMaterial& AmbientMaterial::Item(int index) const {
    // The sign is tested before the cast to an unsigned type; with 3 captures, indexes 0 to 2 pass
    // while -1 and 3 throw.
    if (index < 0 || static_cast<std::size_t>(index) >= _materials.size()) {
        throw std::out_of_range("AmbientMaterial \"" + Tag + "\": material index " +
                                std::to_string(index) + " is outside 0.." +
                                std::to_string(MaterialCount() - 1));
    }
    return _materials[static_cast<std::size_t>(index)];
}

SerializedMaterial& AmbientMaterial::Item(int index) {
    // Casting const away is sound because this overload runs only on a non-const object; as_const
    // picks the checked overload and avoids endless recursion.
    return const_cast<SerializedMaterial&>(std::as_const(*this).Item(index));
}

// The pointer refers into _customColors, so a later AddColor or DelColor can leave it dangling.
const MaterialColor* AmbientMaterial::GetColorMaterial(std::string_view colorName) const {
    for (const MaterialColor& c : _customColors) {
        if (c.Name == colorName)
            return &c;
    }
    return nullptr;
}

const MaterialColor* AmbientMaterial::GetColorMaterial(int index) const {
    if (index < 0 || index >= ColorCount())
        return nullptr;
    return &_customColors[static_cast<std::size_t>(index)];
}

glm::vec4 AmbientMaterial::GetColor(std::string_view colorName) const {
    const MaterialColor* c = GetColorMaterial(colorName);
    return c != nullptr ? c->Value : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
}

glm::vec4 AmbientMaterial::GetColor(int index) const {
    const MaterialColor* c = GetColorMaterial(index);
    return c != nullptr ? c->Value : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
}

// Names are not checked for duplicates; a second entry with a used name stays hidden from lookup
// by name until the first is removed.
void AmbientMaterial::AddColor(MaterialColor namedColor) {
    _customColors.push_back(std::move(namedColor));
}

void AmbientMaterial::DelColor(const MaterialColor& namedColor) {
    for (auto it = _customColors.begin(); it != _customColors.end(); ++it) {
        if (it->Name == namedColor.Name && it->Value == namedColor.Value) {
            _customColors.erase(it);
            return;
        }
    }
}

int AmbientMaterial::GetMaterialIndex(const engine::Material& mat) const {
    for (std::size_t i = 0; i < _materials.size(); ++i) {
        if (Matches(_materials[i], mat))
            return static_cast<int>(i);
    }
    return -1;
}

void AmbientMaterial::SetSkybox(engine::MaterialPtr skybox) {
    _skybox = std::move(skybox);
    ApplySkybox();
}

void AmbientMaterial::ApplySkybox() const {
    if (UseSkybox)
        engine::RenderSettings::SetSkybox(_skybox);
}

void AmbientMaterial::SetFogColor(const glm::vec4& c) {
    _fogColor = c;
    ApplyFogColor();
}

void AmbientMaterial::ApplyFogColor() const {
    if (UseFogColor)
        engine::RenderSettings::SetFogColor(_fogColor);
}

void AmbientMaterial::SetCameraColor(const glm::vec4& c, const engine::Scene& scene) {
    _camColor = c;
    ApplyCameraColor(scene);
}

void AmbientMaterial::ApplyCameraColor(const engine::Scene& scene) const {
    engine::Camera* camera = engine::Camera::Main(scene);
    if (camera != nullptr && UseBackgroundColor)
        camera->SetBackgroundColor(_camColor);
}

void AmbientMaterial::ApplyCustomColors(const engine::Scene& scene) const {
    ForEachActive<AmbientSprite>(scene, [&](AmbientSprite& sprite) {
        // Uses the pointer lookup rather than GetColor, so a sprite with an unknown ColorID keeps
        // its colour instead of turning black.
        if (const MaterialColor* c = GetColorMaterial(sprite.ColorID))
            sprite.SetColor(c->Value);
    });
}

void AmbientMaterial::ApplyInstancedMat(const engine::Scene& scene) const {
    ForEachActive<AmbientRenderer>(
        scene, [&](AmbientRenderer& renderer) { renderer.ApplyAmbient(*this); });
}

void AmbientMaterial::UpdateMaterialList(const std::vector<engine::MaterialPtr>& sourceList,
                                         const AmbientPreset* ambients) {
    const std::size_t s = sourceList.size();
    const std::size_t m = _materials.size();
    // With 2 captures and 4 sources this adds captures for entries 2 and 3; with 4 captures and 2
    // sources the loop does nothing and the resize drops the last two.
    for (std::size_t i = m; i < s; ++i)
        _materials.emplace_back(Source(sourceList, i), ambients);
    if (s < m)
        _materials.resize(s);
    CheckIntegrity(sourceList, ambients);
}

void AmbientMaterial::CheckIntegrity(const std::vector<engine::MaterialPtr>& sourceList,
                                     const AmbientPreset* ambients) {
    // Called on its own with lists of different length, it examines only the positions both have.
    for (std::size_t i = 0; i < _materials.size() && i < sourceList.size(); ++i) {
        const engine::Material& source = Source(sourceList, i);
        if (!Matches(_materials[i], source))
            _materials[i] = SerializedMaterial(source, ambients);
    }
}

bool AmbientMaterial::NeedRefresh(const std::vector<engine::MaterialPtr>& sourceList) const {
    // Rejecting a shorter source list first keeps the indexing below within bounds. Extra source
    // entries are accepted and not examined: 3 captures against 5 sources compares entries 0 to 2
    // only.
    if (sourceList.size() < _materials.size()) {
        throw std::out_of_range("AmbientMaterial \"" + Tag + "\": the source list holds " +
                                std::to_string(sourceList.size()) + " materials, fewer than " +
                                std::to_string(_materials.size()));
    }
    for (std::size_t i = 0; i < _materials.size(); ++i) {
        if (_materials[i].IsEmpty() || !Matches(_materials[i], Source(sourceList, i)))
            return true;
    }
    return false;
}

}  // namespace KOZ::PrototypeTemplate
