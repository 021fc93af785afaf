/*
 * Reads the game's content from an assets folder and composes the game scene from it in code.
 * GameContent::Load fills one content object step by step, where later steps use the materials,
 * sounds and prefabs of earlier ones, and content errors surface there before a scene is touched.
 * GameScene::Definition wraps that content in a callback that builds the objects in a fixed order,
 * collects their main components in GameSceneParts and wires them into the root. The build helpers
 * read the shared content and do not change it. GameScene::Load joins the two halves.
 */
#include "app/GameScene.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <glm/vec4.hpp>

#include "ambiance/AmbianceManager.h"
#include "ambiance/AmbianceScenery.h"
#include "ambiance/AmbianceThemes.h"
#include "enemies/BulletPoolManager.h"
#include "game/EventsManager.h"
#include "game/FlowManager.h"
#include "game/GameManager.h"
#include "game/TweakableData.h"
#include "kits/basekit/marketdistributions/MarketDistributionBehaviour.h"
#include "level/CameraManager.h"
#include "level/GrassBlade.h"
#include "level/GrassManager.h"
#include "level/LevelContentLoader.h"
#include "level/LevelDataSet.h"
#include "level/LevelManager.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/FeedbackSequence.h"
#include "platform/animation/Feedbacks.h"
#include "platform/audio/SoundBank.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/json/Content.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialTable.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/VirtualCamera.h"
#include "player/PlayerController.h"
#include "player/PlayerEquipment.h"
#include "player/PlayerShootingBehavior.h"
#include "template/AmbientPresetFile.h"
#include "template/RuntimeAmbient.h"
#include "template/TemplateGraph.h"
#include "ui/GameInterfaceBuilder.h"
#include "ui/UIManager.h"

using KOZ::Kit::BaseKit::MarketDistributions::MarketDistributionBehaviour;
using KOZ::Kit::BaseKit::MarketDistributions::StoreDistribution;
using KOZ::PrototypeTemplate::TemplateGraph;

namespace {

/// The character's feedback fields and the files that fill them.
struct FeedbackSlot {
    // Serves three times: as the file name without ".json" in the character's folder, as the key
    // in PlayerFeedbacks and as the name of the child object.
    const char* Name;
    // The member to fill, so that one loop can serve all rows: for the "Hurt" row,
    // feedbacks.*Field is feedbacks.Hurt.
    engine::Feedbacks* PlayerController::FeedbackSet::*Field;
};
// A new feedback needs a field in FeedbackSet, a row here and a higher count. The count must equal
// the rows: a spare element would hold a null Name, from which GameContent::Load builds a
// std::string.
constexpr std::array<FeedbackSlot, 9> FeedbackSlots{{
    {"Dash", &PlayerController::FeedbackSet::Dash},
    {"Sneak", &PlayerController::FeedbackSet::Sneak},
    {"Kill", &PlayerController::FeedbackSet::Kill},
    {"StopKill", &PlayerController::FeedbackSet::StopKill},
    {"Pickup", &PlayerController::FeedbackSet::Pickup},
    {"Hurt", &PlayerController::FeedbackSet::Hurt},
    {"Heal", &PlayerController::FeedbackSet::Heal},
    {"Celebrate", &PlayerController::FeedbackSet::Celebrate},
    {"StopCelebrate", &PlayerController::FeedbackSet::StopCelebrate},
}};

/// The character's body. Its collider is solid so that sight rays see it (everything it touches
/// is a trigger), and narrower than the offset of its own wall rays, which start outside it.
constexpr glm::vec3 BodySize{0.9f, 2.0f, 0.9f};
/// Where the character's bullets start: just past the tip of the rifle.
constexpr glm::vec3 MuzzlePosition{-0.45f, 1.1f, 1.0f};

// Makes a new material on each call and does not add it to the content's material table. Parts
// meant to share one must be given the same pointer, as Body and Head are.
engine::MaterialPtr PlainMaterial(const char* name, const glm::vec4& colour) {
    auto material =
        std::make_shared<engine::Material>(name, engine::MaterialTable::StandardShader());
    material->SetColor(colour);
    return material;
}

// Adds a visible part only: no collider, so it takes no part in physics. Position and scale are
// local to the parent, so the part moves with it.
engine::GameObject& Model(engine::Scene& scene, engine::Transform& parent, const char* name,
                          const engine::MeshPtr& mesh, const engine::MaterialPtr& material,
                          const glm::vec3& position, const glm::vec3& scale) {
    engine::GameObject& model = scene.CreateGameObject(name, &parent);
    model.GetTransform().SetLocalPosition(position);
    model.GetTransform().SetLocalScale(scale);
    model.AddComponent<engine::MeshFilter>().SetMesh(mesh);
    model.AddComponent<engine::MeshRenderer>().SetSharedMaterial(material);
    return model;
}

// Makes the character with its looks, equipment, feedbacks and gun, then the controller that ties
// them together. The animator and feedback files are optional content; the tuning is not, as the
// start position is read from it.
PlayerController& BuildPlayer(engine::Scene& scene, const GameContent& content) {
    engine::GameObject& player = scene.CreateGameObject(GameScene::PlayerName);
    player.SetTag("Player");
    player.GetTransform().SetPosition({content.Tuning->PlayerRightPos(), 0.0f, 0.0f});

    auto& body = player.AddComponent<engine::Rigidbody>();
    // Kinematic, so the game code places the character and physics forces do not push it.
    body.SetIsKinematic(true);
    auto& collider = player.AddComponent<engine::BoxCollider>();
    // Half the height puts the bottom of the box at the character's origin: with a height of 2.0
    // the centre is at y = 1.0 and the box spans y 0 to 2.
    collider.SetCenter({0.0f, BodySize.y / 2.0f, 0.0f});
    collider.SetSize(BodySize);

    // Without a controller file the character still gets an Animator, so SetAnimator below has one
    // to point at.
    engine::Animator& animator = content.PlayerAnimator
                                     ? player.AddComponent<engine::Animator>(content.PlayerAnimator)
                                     : player.AddComponent<engine::Animator>();

    // Body and head from the built-in meshes: sandy when unarmed, blue with a pack when armed.
    LevelContentLoader meshes;
    // This loader has no material resolver and reads no files; it serves just to fetch the
    // built-in meshes, which both figures then share.
    const engine::MeshPtr cube = meshes.BuiltInMesh("Cube");
    const engine::MeshPtr capsule = meshes.BuiltInMesh("Capsule");
    const engine::MeshPtr sphere = meshes.BuiltInMesh("Sphere");
    engine::Transform& t = player.GetTransform();
    // Builds one complete look under its own root, so a whole figure is shown or hidden by
    // switching that root. Both roots sit at the character's origin, so changing from one to the
    // other does not shift it.
    const auto figure = [&](const char* name,
                            const engine::MaterialPtr& skin) -> engine::GameObject& {
        engine::GameObject& root = scene.CreateGameObject(name, &t);
        engine::Transform& r = root.GetTransform();
        Model(scene, r, "Body", capsule, skin, {0.0f, 0.8f, 0.0f}, {0.8f, 0.8f, 0.8f});
        Model(scene, r, "Head", sphere, skin, {0.0f, 1.75f, 0.0f}, {0.5f, 0.5f, 0.5f});
        Model(scene, r, "Eyes", cube, PlainMaterial("PlayerEyes", {0.1f, 0.1f, 0.1f, 1.0f}),
              {0.0f, 1.8f, 0.22f}, {0.3f, 0.08f, 0.08f});
        return root;
    };
    engine::GameObject& naked =
        figure("NakedPlayer", PlainMaterial("Player", {0.95f, 0.75f, 0.3f, 1.0f}));
    engine::GameObject& equipped =
        figure("EquippedPlayer", PlainMaterial("PlayerArmed", {0.3f, 0.6f, 0.95f, 1.0f}));
    // Sits at negative z, on the back: the eyes, the rifle and the muzzle are at positive z, which
    // is the way the character faces.
    Model(scene, equipped.GetTransform(), "Pack", cube,
          PlainMaterial("PlayerPack", {0.2f, 0.3f, 0.5f, 1.0f}), {0.0f, 1.1f, -0.4f},
          {0.6f, 0.7f, 0.25f});
    // A child of the character and not of the armed figure, so it is switched on its own. With a
    // cube of side 1, its length of 0.9 centred at z = 0.5 ends at 0.95, just short of the muzzle
    // at 1.0.
    engine::GameObject& riffle =
        Model(scene, t, "Riffle", cube, PlainMaterial("Riffle", {0.15f, 0.15f, 0.15f, 1.0f}),
              {-0.45f, 1.1f, 0.5f}, {0.1f, 0.15f, 0.9f});
    // The character starts unarmed: the armed figure and the rifle are hidden while the other
    // figure stays active.
    equipped.SetActive(false);
    riffle.SetActive(false);
    auto& equipment = player.AddComponent<PlayerEquipment>();
    equipment.SetModels(&riffle, &naked, &equipped);

    PlayerController::FeedbackSet feedbacks;
    engine::GameObject& holder = scene.CreateGameObject("Feedbacks", &t);
    // A slot whose file was not loaded gets no child object, and its field stays as FeedbackSet
    // initialises it.
    for (const FeedbackSlot& slot : FeedbackSlots) {
        auto it = content.PlayerFeedbacks.find(slot.Name);
        if (it == content.PlayerFeedbacks.end())
            continue;
        engine::GameObject& object = scene.CreateGameObject(slot.Name, &holder.GetTransform());
        feedbacks.*slot.Field = &object.AddComponent<engine::Feedbacks>(*it->second);
    }

    // The muzzle at the rifle's tip, with its flash.
    engine::GameObject& muzzle = scene.CreateGameObject("Muzzle", &t);
    // As a child of the character it is free of the rifle's stretched scale, and it stays active
    // while the rifle is hidden.
    muzzle.GetTransform().SetLocalPosition(MuzzlePosition);
    auto& flash = muzzle.AddComponent<engine::ParticleSystem>();
    flash.SetBurstCount(6);
    flash.SetStartLifetime(0.1f);
    auto& shooting = player.AddComponent<PlayerShootingBehavior>();
    shooting.SetBulletStartPos(&muzzle.GetTransform());
    shooting.SetShootParticles(&flash);

    // Comes after the components it refers to, since the setters take pointers to them.
    auto& controller = player.AddComponent<PlayerController>();
    controller.SetShootingBehavior(&shooting);
    controller.SetAnimator(&animator);
    controller.SetRigidbody(&body);
    controller.SetPlayerEquipment(&equipment);
    controller.SetFeedbacks(feedbacks);
    return controller;
}

// The three templates can be used without a check, because GameContent::Load throws when one of
// them is not in the prefab library.
BulletPoolManager& BuildBulletPools(engine::Scene& scene, const GameContent& content) {
    auto& pools = scene.CreateGameObject("BulletPoolManager").AddComponent<BulletPoolManager>();
    pools.SetEnemyBulletTemplate(content.EnemyBulletTemplate);
    pools.SetPlayerBulletTemplate(content.PlayerBulletTemplate);
    pools.SetSniperBulletTemplate(content.SniperBulletTemplate);
    return pools;
}

// Gives back two things: the camera manager as the result, and the real camera through mainCamera,
// which the caller stores among the scene parts.
CameraManager& BuildCameras(engine::Scene& scene, engine::Camera*& mainCamera) {
    engine::GameObject& rig = scene.CreateGameObject(GameScene::CameraManagerName);
    auto& cameras = rig.AddComponent<CameraManager>();
    engine::Transform& r = rig.GetTransform();

    engine::GameObject& cameraObject = scene.CreateGameObject(GameScene::CameraName, &r);
    cameraObject.SetTag(engine::Camera::MainCameraTag);
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    cameraObject.AddComponent<engine::CameraBrain>();
    cameras.SetCam(camera);
    mainCamera = &camera;

    // The targets stay unset: every level load gives the views the character.
    // Behind and above the right shoulder, looking a little ahead down the track.
    auto& sneak =
        scene.CreateGameObject(GameScene::SneakCamName, &r).AddComponent<engine::VirtualCamera>();
    // Both offsets have x = -1, so the view points straight along the track. It goes from 9 behind
    // to 6 ahead while dropping from height 7 to 1: 6 down over 15, about 22 degrees.
    sneak.SetFollowOffset({-1.0f, 7.0f, -9.0f});
    sneak.SetLookAtOffset({-1.0f, 1.0f, 6.0f});
    cameras.SetSneakCam(sneak);
    // High over the middle of the track, showing both lanes far ahead.
    auto& wide =
        scene.CreateGameObject(GameScene::WideCamName, &r).AddComponent<engine::VirtualCamera>();
    // Again one x for both offsets; here the view drops 15 over a distance of 24, about 32
    // degrees, and so looks down more steeply than the other.
    wide.SetFollowOffset({-2.0f, 15.0f, -12.0f});
    wide.SetLookAtOffset({-2.0f, 0.0f, 12.0f});
    wide.SetFollowDamping(0.3f);
    return cameras;
}

/// A blade: the grass shader's narrow pyramid, a little thicker at the root than a hair.
constexpr glm::vec3 BladeSize{0.14f, 0.7f, 0.14f};

// Sets up the template that blades are made from; no blade is created here.
GrassManager& BuildGrass(engine::Scene& scene, const GameContent& content) {
    auto& grass = scene.CreateGameObject(GameScene::GrassManagerName).AddComponent<GrassManager>();
    // Finds the material that GameContent::Load added under the same name, so the table must come
    // from there.
    const engine::MaterialPtr material = content.Materials->Find(GameContent::GrassMaterial);
    // One mesh for every blade, so that they are drawn in one instanced batch.
    const engine::MeshPtr mesh = engine::PrimitiveMeshes::MakeBlade();
    engine::Placement placement;
    placement.Scale = BladeSize;
    // The builder can run long after this function has returned, so it holds the material and the
    // mesh by value; captured by reference they would dangle.
    grass.SetGrassTemplate(engine::Prefab(
        "GrassBlade",
        [material, mesh](engine::GameObject& blade) {
            blade.AddComponent<GrassBlade>();
            blade.AddComponent<engine::MeshFilter>().SetMesh(mesh);
            blade.AddComponent<engine::MeshRenderer>().SetSharedMaterial(material);
        },
        placement));
    return grass;
}

/// Reads the ambiance files when they exist: the themes first (they define the scenery
/// materials the preset may drive), then the preset, then one against the other.
void LoadAmbiance(GameContent& content) {
    const std::filesystem::path themes = content.AssetsDir / GameContent::AmbianceThemesFile;
    const std::filesystem::path preset = content.AssetsDir / GameContent::AmbiancePresetFile;
    const bool hasThemes = std::filesystem::exists(themes);
    const bool hasPreset = std::filesystem::exists(preset);
    // Having neither file is allowed: Themes and AmbiancePreset stay null, and BuildAmbiance then
    // returns nullptr.
    if (!hasThemes && !hasPreset)
        return;
    if (!hasThemes || !hasPreset) {
        // Exactly one file is absent at this point, so having the themes means that the preset is
        // the one to name.
        const std::filesystem::path& missing = hasThemes ? preset : themes;
        throw engine::content::ContentError(missing.string(), "",
                                            "is missing (the ambiance needs both files)");
    }
    auto loaded =
        std::make_shared<AmbianceThemes>(AmbianceThemes::LoadFile(themes, *content.Materials));
    content.AmbiancePreset =
        KOZ::PrototypeTemplate::AmbientPresetFile::Load(preset, *content.Materials);
    // A mismatch is found here, while loading, and not when the scene is composed.
    loaded->CheckAgainst(*content.AmbiancePreset, preset);
    content.Themes = std::move(loaded);
}

/// The run-time preset's holder and the ambiance manager with one child per theme; the scene's
/// fog is the themes'. nullptr without ambiance content.
AmbianceManager* BuildAmbiance(engine::Scene& scene, const GameContent& content,
                               engine::Transform& player) {
    if (content.Themes == nullptr || content.AmbiancePreset == nullptr)
        return nullptr;
    const AmbianceThemes& themes = *content.Themes;
    // The fog belongs to the static render settings and not to an object of this scene. A scene
    // without ambiance leaves it as it was.
    engine::RenderSettings::SetFog(themes.Fog);
    engine::RenderSettings::SetFogDistances(themes.FogStart, themes.FogEnd);

    scene.CreateGameObject(GameScene::RuntimeAmbientName)
        .AddComponent<KOZ::PrototypeTemplate::RuntimeAmbient>()
        .AmbientPresets = content.AmbiancePreset;
    engine::GameObject& object = scene.CreateGameObject(GameScene::AmbianceManagerName);
    auto& manager = object.AddComponent<AmbianceManager>();
    manager.SetNbLevelsToChangeAmbiance(themes.LevelsPerAmbiance);
    object.AddComponent<AmbianceScenery>().SetFollow(engine::Ref<engine::Transform>(player),
                                                     themes.Period);
    // The children go under the manager's own object, after its settings are in place.
    themes.BuildChildren(scene, object.GetTransform());
    return &manager;
}

}  // namespace

// Loads in dependency order, so steps cannot be swapped freely: materials before the files that
// refer to them, sounds before the sequences that name cues, prefabs before the bullet templates.
// The result is handed out as const, so one content can serve several compositions of the scene.
std::shared_ptr<const GameContent> GameContent::Load(const std::filesystem::path& assetsDir) {
    auto content = std::make_shared<GameContent>();
    content->AssetsDir = assetsDir;
    content->Materials = std::make_shared<engine::MaterialTable>();
    auto grass = std::make_shared<engine::Material>(GrassMaterial, GameContent::GrassShader());
    // Added by code before any file is read, so files can refer to it by name and BuildGrass can
    // find it.
    content->Materials->Add(grass);
    content->Tuning =
        std::make_shared<const TweakableData>(TweakableData::LoadFile(assetsDir / TuningFile));
    // The sounds before anything that plays them: every cue a sequence names must exist.
    const std::filesystem::path sounds = assetsDir / SoundsFolder;
    // A missing folder gives an empty bank and is no error by itself. Any sequence that names a
    // cue then fails the check below, since IndexOf finds nothing.
    content->Sounds = std::make_shared<const engine::SoundBank>(
        std::filesystem::is_directory(sounds) ? engine::SoundBank::LoadFolder(sounds)
                                              : engine::SoundBank());
    // Used in two places: by the loader for the sequences it meets, and directly for the
    // character's files. It captures the bank and the folder name by value, so the loader can keep
    // its own copy.
    const auto checkCues = [bank = content->Sounds, where = sounds.string()](
                               const engine::FeedbackSequence& sequence,
                               const std::filesystem::path& file) {
        engine::RequireSoundCues(
            sequence, file.string(), [&](std::string_view cue) { return bank->IndexOf(cue) >= 0; },
            where);
    };
    // The prefab library first: the bullet templates are in it, whatever the level list names.
    LevelContentLoader loader(engine::MaterialTable::Resolver(content->Materials));
    // Has to be set before the prefabs and levels are loaded, or their sequences would go
    // unchecked.
    loader.SetSequenceCheck(checkCues);
    // A missing folder is not reported here; it shows in the bullet lookups below if the loader
    // still knows no such prefab.
    if (std::filesystem::is_directory(assetsDir / PrefabsFolder))
        loader.LoadPrefabs(assetsDir / PrefabsFolder);
    content->Levels = loader.LoadLevelDataSet(assetsDir / LevelsFile);
    // Turns a missing template into an error at load time, not at the first shot; the second
    // argument only tells the reader of the message what the prefab is for.
    const auto bullet = [&](const char* name, const char* what) {
        std::optional<engine::Prefab> prefab = loader.FindPrefab(name);
        if (!prefab) {
            throw engine::content::ContentError(
                (assetsDir / PrefabsFolder).string(), "",
                std::string("the prefab library has no \"") + name + "\" (" + what + ")");
        }
        // Moves out of the local optional, which is about to end anyway.
        return std::move(*prefab);
    };
    content->EnemyBulletTemplate = bullet(EnemyBulletPrefab, "the shooters' bullet template");
    content->PlayerBulletTemplate = bullet(PlayerBulletPrefab, "the character's bullet template");
    content->SniperBulletTemplate = bullet(SniperBulletPrefab, "the snipers' bullet template");

    const std::filesystem::path player = assetsDir / PlayerFolder;
    // The file is optional: without it PlayerAnimator stays null and BuildPlayer adds an Animator
    // without a controller.
    if (std::filesystem::exists(player / PlayerAnimatorFile)) {
        content->PlayerAnimator = std::make_shared<const engine::AnimatorController>(
            engine::AnimatorController::LoadFile(player / PlayerAnimatorFile));
    }
    for (const FeedbackSlot& slot : FeedbackSlots) {
        // For example, the "StopKill" row looks for StopKill.json in the character's folder; an
        // absent file just leaves that feedback out.
        const std::filesystem::path file = player / (std::string(slot.Name) + ".json");
        if (std::filesystem::exists(file)) {
            auto sequence = std::make_shared<const engine::FeedbackSequence>(
                engine::FeedbackSequence::LoadFile(file));
            // These files are read directly and not through the loader, so its sequence check does
            // not see them.
            checkCues(*sequence, file);
            content->PlayerFeedbacks.emplace(slot.Name, std::move(sequence));
        }
    }
    // Runs late because it resolves materials in the same table, and it writes to the content,
    // which becomes const on return.
    LoadAmbiance(*content);
    return content;
}

// Built on the first call and kept for the life of the process, so all callers get the same shader
// object.
engine::ShaderPtr GameContent::GrassShader() {
    static const engine::ShaderPtr shader = std::make_shared<const engine::Shader>(
        "Grass", std::vector<engine::ShaderProperty>{
                     engine::ShaderProperty::Color("_Color", {0.22f, 0.45f, 0.16f, 1.0f}),
                     engine::ShaderProperty::Color("_TipColor", {0.62f, 0.82f, 0.34f, 1.0f}),
                     engine::ShaderProperty::Float("_BendRadius", 3.0f),
                     engine::ShaderProperty::Float("_BendStrength", 0.8f),
                 });
    return shader;
}

// The returned callback owns the content, which therefore lives as long as the definition. Nothing
// is moved out of the captures when it runs, so it can compose the scene more than once; each run
// makes new objects and hands new pointers to onComposed, and those from an earlier run must not
// be used for the new scene.
engine::SceneDefinition GameScene::Definition(std::shared_ptr<const GameContent> content,
                                              ComposedCallback onComposed) {
    return {
        Name,
        [content = std::move(content), onComposed = std::move(onComposed)](engine::Scene& scene) {
            GameSceneParts parts;

            // The template graph comes first: the root's start-up needs it awake.
            engine::GameObject& graphObject = scene.CreateGameObject(GraphName);
            auto& market =
                graphObject.AddComponent<MarketDistributionBehaviour>(StoreDistribution::Google);
            parts.Graph = &graphObject.AddComponent<TemplateGraph>();
            parts.Graph->SetMarketDistributionBehaviour(market);

            // The character before the level manager: components update in creation order, so
            // the progress is measured on the character's position of this frame.
            parts.Player = &BuildPlayer(scene, *content);

            // The holder and the two tile markers are plain objects without components of their
            // own; the level manager uses just their transforms.
            engine::GameObject& levelObject = scene.CreateGameObject(LevelManagerName);
            engine::GameObject& holder = scene.CreateGameObject(LevelHolderName);
            engine::GameObject& tileStart = scene.CreateGameObject(TileStartName);
            engine::GameObject& tileEnd = scene.CreateGameObject(TileEndName);
            parts.Level = &levelObject.AddComponent<LevelManager>();
            parts.Level->SetLevelDataSet(content->Levels);
            parts.Level->SetLevelHolder(&holder.GetTransform());
            parts.Level->SetTileStart(&tileStart.GetTransform());
            parts.Level->SetTileEnd(&tileEnd.GetTransform());

            // Fills two parts at once: the manager from the result and MainCamera through the
            // reference.
            parts.Cameras = &BuildCameras(scene, parts.MainCamera);
            parts.Grass = &BuildGrass(scene, *content);
            parts.Interface = &GameInterfaceBuilder::Build(scene);
            parts.Bullets = &BuildBulletPools(scene, *content);
            // Needs the character's transform, so it cannot move above BuildPlayer. The part is
            // null when the content has no ambiance.
            parts.Ambiance = BuildAmbiance(scene, *content, parts.Player->GetTransform());

            // The root last: its Awake runs the whole start-up and the first level load.
            engine::GameObject& root = scene.CreateGameObject(RootName);
            // The flow and events components go on the same object ahead of the manager, which
            // gets references to them. A new part that the start-up needs must likewise be created
            // above and handed over before this callback ends.
            parts.Flow = &root.AddComponent<FlowManager>();
            parts.Events = &root.AddComponent<EventsManager>();
            parts.Root = &root.AddComponent<GameManager>();
            parts.Root->SetTweakableData(content->Tuning);
            parts.Root->SetFlowManager(*parts.Flow);
            parts.Root->SetEventsManager(*parts.Events);
            parts.Root->SetPlayerController(*parts.Player);
            parts.Root->SetUIManager(*parts.Interface);
            parts.Root->SetLevelManager(*parts.Level);
            parts.Root->SetBulletPoolManager(*parts.Bullets);
            parts.Root->SetCameraManager(*parts.Cameras);
            parts.Root->SetGrassManager(*parts.Grass);
            // The one optional part: the others are dereferenced without a test, since their
            // builders return references.
            if (parts.Ambiance != nullptr)
                parts.Root->SetAmbianceManager(*parts.Ambiance);

            // Called when all parts are wired, still inside the composition. Calling an empty
            // std::function would throw, hence the test.
            if (onComposed)
                onComposed(parts);
        }};
}

// The content is loaded before LoadScene is entered, so an error in the files leaves the world's
// current scene alone. Composing again from the same definition reuses this content and does not
// read the files again.
void GameScene::Load(engine::World& world, const std::filesystem::path& assetsDir,
                     ComposedCallback onComposed) {
    world.LoadScene(Definition(GameContent::Load(assetsDir), std::move(onComposed)));
}
