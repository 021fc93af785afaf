// The first scene of the game, composed in code from the authored content in assets/: the
// template graph with its market distribution, the level manager with the level list, the
// character, the camera rig (the real camera and its views), the interface, the grass manager,
// and the game root that starts everything when it awakes.
//
//     auto content = GameContent::Load("assets");             // ContentError on a bad file
//     world.LoadScene(GameScene::Definition(content, onComposed));
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/core/Prefab.h"
#include "platform/core/World.h"
#include "platform/render/Shader.h"

namespace engine {
class SoundBank;
class AnimatorController;
class Camera;
class MaterialTable;
class GameObject;
class Transform;
class FeedbackSequence;
}  // namespace engine
namespace KOZ::PrototypeTemplate {
class AmbientPreset;
class LevelDataSet;
class TemplateGraph;
}  // namespace KOZ::PrototypeTemplate

class AmbianceManager;
struct AmbianceThemes;
class BulletPoolManager;
class CameraManager;
class EventsManager;
class FlowManager;
class GameManager;
class GrassManager;
class LevelManager;
class PlayerController;
class TweakableData;
class UIManager;

/// Everything the scene reads from assets/, read before the scene is built so that a bad file
/// stops the start with one error naming it.
struct GameContent {
    /// Player files below the assets folder: the animation state machine and the feedback
    /// sequences NAME.json, named after the character's field they fill ("Dash", "Sneak",
    /// "Kill", "StopKill", "Pickup", "Hurt", "Heal", "Celebrate", "StopCelebrate"); each is
    /// optional.
    static constexpr const char* PlayerFolder = "player";
    static constexpr const char* PlayerAnimatorFile = "animator.json";
    static constexpr const char* TuningFile = "tuning.json";
    static constexpr const char* LevelsFile = "levels/levels.json";
    /// The prefab library (enemies, bullets, hazards, pickups), read before the level list.
    static constexpr const char* PrefabsFolder = "prefabs";
    /// Bullet templates of the prefab library.
    static constexpr const char* EnemyBulletPrefab = "EnemyBullet";
    static constexpr const char* PlayerBulletPrefab = "PlayerBullet";
    static constexpr const char* SniperBulletPrefab = "SniperBullet";
    /// The grass blades' shared material, of the shader "Grass" (GrassShader), in Materials
    /// before the level content is read so that authored files may name it.
    static constexpr const char* GrassMaterial = "Grass";

    /// The shader of the grass: "_Color" at the root, "_TipColor" at the tip, and the bend
    /// that the effectors ("_Positions", "_PositionArray") give blades within "_BendRadius",
    /// at most "_BendStrength" world units at the tip.
    static engine::ShaderPtr GrassShader();

    /// The level ambiance: its preset and its themes (scenery, fog, levels per ambiance). Both
    /// or neither; without them the scene has no ambiance.
    static constexpr const char* AmbiancePresetFile = "ambiance/preset.json";
    static constexpr const char* AmbianceThemesFile = "ambiance/themes.json";
    /// The sound definitions: sounds/NAME.json is the cue NAME.
    static constexpr const char* SoundsFolder = "sounds";

    std::filesystem::path AssetsDir;
    /// The shared materials every authored file names (levels, prefabs, scenery, ambiances).
    std::shared_ptr<engine::MaterialTable> Materials;
    std::shared_ptr<const TweakableData> Tuning;
    std::shared_ptr<const KOZ::PrototypeTemplate::LevelDataSet> Levels;
    /// nullptr when assets/player/animator.json is absent (the animator then takes any
    /// parameter).
    std::shared_ptr<const engine::AnimatorController> PlayerAnimator;
    /// The sequences found, by field name.
    std::map<std::string, std::shared_ptr<const engine::FeedbackSequence>> PlayerFeedbacks;
    /// The three pools' templates.
    engine::Prefab EnemyBulletTemplate;
    engine::Prefab PlayerBulletTemplate;
    engine::Prefab SniperBulletTemplate;
    /// nullptr without the ambiance files. The preset is shared by every build of the scene.
    std::shared_ptr<KOZ::PrototypeTemplate::AmbientPreset> AmbiancePreset;
    std::shared_ptr<const AmbianceThemes> Themes;
    /// Every sound, rendered; empty when there is no sounds folder (then no sequence may name a
    /// cue).
    std::shared_ptr<const engine::SoundBank> Sounds;

    /// Reads tuning.json, the sounds in sounds/ (rendered), the prefab library in prefabs/ (it
    /// must hold the three bullet templates), levels/levels.json (with the chunk and prefab files
    /// it names) and the player files that exist, then the ambiance's themes and preset (checked
    /// against each other). Every sound cue of every feedback sequence must name a sound. Throws
    /// engine::content::ContentError naming the file.
    static std::shared_ptr<const GameContent> Load(const std::filesystem::path& assetsDir);
};

/// The scene's main parts, handed to the caller once they exist and before any of them awakes
/// (the game root's start-up, with the first level load, runs right after).
struct GameSceneParts {
    KOZ::PrototypeTemplate::TemplateGraph* Graph = nullptr;
    GameManager* Root = nullptr;
    FlowManager* Flow = nullptr;
    EventsManager* Events = nullptr;
    LevelManager* Level = nullptr;
    PlayerController* Player = nullptr;
    UIManager* Interface = nullptr;
    BulletPoolManager* Bullets = nullptr;
    engine::Camera* MainCamera = nullptr;
    CameraManager* Cameras = nullptr;
    GrassManager* Grass = nullptr;
    /// nullptr when the content has no ambiance.
    AmbianceManager* Ambiance = nullptr;
};

class GameScene {
public:
    static constexpr const char* Name = "Game";
    /// Object names, for look-ups.
    static constexpr const char* GraphName = "TemplateGraph";
    static constexpr const char* RootName = "GameRoot";
    static constexpr const char* LevelManagerName = "LevelManager";
    static constexpr const char* LevelHolderName = "LevelHolder";
    static constexpr const char* TileStartName = "TileStart";
    static constexpr const char* TileEndName = "TileEnd";
    static constexpr const char* PlayerName = "Player";
    static constexpr const char* CameraName = "Main Camera";
    static constexpr const char* CameraManagerName = "CameraManager";
    /// The default view, behind the character (the CameraManager's sneak cam).
    static constexpr const char* SneakCamName = "SneakCam";
    /// A high, wide view of the track ahead, for scene hooks that call ChangeCam.
    static constexpr const char* WideCamName = "WideCam";
    static constexpr const char* GrassManagerName = "GrassManager";
    static constexpr const char* RuntimeAmbientName = "RuntimeAmbient";
    static constexpr const char* AmbianceManagerName = "AmbianceManager";

    /// Called with the parts at the end of every build (a reload of the first scene builds
    /// again), before Awake runs.
    using ComposedCallback = std::function<void(const GameSceneParts&)>;

    /// The scene to load; it keeps the content alive.
    static engine::SceneDefinition Definition(std::shared_ptr<const GameContent> content,
                                              ComposedCallback onComposed = {});
    /// Reads the content and loads the scene now (outside a frame). Content errors propagate
    /// and nothing is loaded.
    static void Load(engine::World& world, const std::filesystem::path& assetsDir,
                     ComposedCallback onComposed = {});

    GameScene() = delete;
};
