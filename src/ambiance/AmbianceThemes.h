// The level ambiance's authored scene data (assets/ambiance/themes.json, described in
// docs/content.md): levels per ambiance, the fog distances, the scenery's period along the
// track, the scenery materials, and per theme (one manager child each) its tag and its scenery.
#pragma once

#include <glm/vec3.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/Material.h"

namespace engine {
class GameObject;
class MaterialTable;
class Scene;
class Transform;
}  // namespace engine
namespace KOZ::PrototypeTemplate {
class AmbientPreset;
}

class AmbianceManager;

/// One scenery object of a theme, placed within one period (z from 0 to the period).
struct SceneryPiece {
    std::string Name;
    std::string Mesh;
    engine::MaterialPtr Material;
    glm::vec3 Position{0.0f};
    glm::vec3 Rotation{0.0f};  ///< Euler degrees
    glm::vec3 Scale{1.0f};
};

struct AmbianceTheme {
    std::string Tag;
    std::string TagPosition;  ///< "LINE:COLUMN" of the tag in the file, for later checks
    std::vector<SceneryPiece> Scenery;
};

struct AmbianceThemes {
    /// The most scenery objects BuildChildren may make in all (each piece once per period from
    /// behind to ahead): the game builds them all at load.
    static constexpr double MaxSceneryObjects = 20000.0;

    std::filesystem::path File;
    int LevelsPerAmbiance = 3;
    bool Fog = true;
    float FogStart = 30.0f;  ///< world units from the camera
    float FogEnd = 90.0f;
    /// The scenery repeats every Period units; it is laid from Behind units behind the holder to
    /// Ahead units in front of it.
    float Period = 12.0f;
    float Behind = 24.0f;
    float Ahead = 120.0f;
    std::vector<AmbianceTheme> Themes;

    /// Reads the file; the materials it defines are added to `table` (a name the table already
    /// has is an error) and the scenery's materials are resolved there. ContentError on a bad
    /// file.
    static AmbianceThemes LoadFile(const std::filesystem::path& file, engine::MaterialTable& table);
    /// Every theme's tag must name an ambiance of the preset, and the preset may not hold more
    /// ambiances than there are themes. ContentError naming the file at fault.
    void CheckAgainst(const KOZ::PrototypeTemplate::AmbientPreset& preset,
                      const std::filesystem::path& presetFile) const;
    /// The manager's children under `manager`: one per theme, named after its tag, carrying its
    /// Ambiance and its scenery repeated along the track.
    void BuildChildren(engine::Scene& scene, engine::Transform& manager) const;
};
