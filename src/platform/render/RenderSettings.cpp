/*
 * Holds one process-wide set of values behind static accessors. Each getter and setter goes
 * through Current(), which creates the set on first use and registers its reset with StaticState.
 */
#include "platform/render/RenderSettings.h"

#include <utility>

#include "platform/core/StaticState.h"

namespace engine {

namespace {

struct Settings {
    bool Fog = false;
    glm::vec4 FogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float FogStart = 0.0f;
    float FogEnd = 300.0f;
    MaterialPtr Skybox;
    glm::vec4 AmbientLight{0.2f, 0.2f, 0.2f, 1.0f};
};

Settings& Current() {
    static Settings settings;
    // A static initialiser, so registration happens once, on the first call. The reset assigns
    // over `settings` and doesn't replace the object, so references from Current() stay valid.
    static const bool registered = StaticState::Register(
        "engine::RenderSettings", [] { settings = Settings{}; }, StaticLifetime::Scene);
    (void)registered;
    return settings;
}

}  // namespace

bool RenderSettings::Fog() {
    return Current().Fog;
}
void RenderSettings::SetFog(bool enabled) {
    Current().Fog = enabled;
}
glm::vec4 RenderSettings::FogColor() {
    return Current().FogColor;
}
void RenderSettings::SetFogColor(const glm::vec4& colour) {
    Current().FogColor = colour;
}
float RenderSettings::FogStartDistance() {
    return Current().FogStart;
}
float RenderSettings::FogEndDistance() {
    return Current().FogEnd;
}
void RenderSettings::SetFogDistances(float start, float end) {
    Current().FogStart = start;
    Current().FogEnd = end;
}
MaterialPtr RenderSettings::Skybox() {
    return Current().Skybox;
}
void RenderSettings::SetSkybox(MaterialPtr skybox) {
    Current().Skybox = std::move(skybox);
}
glm::vec4 RenderSettings::AmbientLight() {
    return Current().AmbientLight;
}
void RenderSettings::SetAmbientLight(const glm::vec4& colour) {
    Current().AmbientLight = colour;
}
void RenderSettings::Reset() {
    // Assigning a fresh Settings restores each field's initialiser, which also leaves the skybox
    // null.
    Current() = Settings{};
}

}  // namespace engine
