// Scene-wide render settings: fog and skybox. One set per loaded scene, as a game engine keeps
// them; every scene load puts them back to their defaults before the scene's builder sets its own.
#pragma once

#include <glm/vec4.hpp>

#include "platform/render/Material.h"

namespace engine {

class RenderSettings {
public:
    RenderSettings() = delete;

    static bool Fog();
    static void SetFog(bool enabled);
    /// Fog colour, default mid grey (0.5, 0.5, 0.5, 1).
    static glm::vec4 FogColor();
    static void SetFogColor(const glm::vec4& colour);
    /// Fog from FogStartDistance to FogEndDistance (world units from the camera).
    static float FogStartDistance();
    static float FogEndDistance();
    static void SetFogDistances(float start, float end);
    /// Skybox material; nullptr draws the camera's background colour.
    static MaterialPtr Skybox();
    static void SetSkybox(MaterialPtr skybox);
    /// Flat ambient light colour.
    static glm::vec4 AmbientLight();
    static void SetAmbientLight(const glm::vec4& colour);

    /// Back to the defaults (scene loads and tests call it through engine::StaticState).
    static void Reset();
};

}  // namespace engine
