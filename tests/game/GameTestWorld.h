// A test world with the platform services the template graph, the coordinator and the kits need
// (the kit world's services with the network offline, so events are stored rather than sent),
// physics and tweens, and a builder for a minimal game scene: the template graph, the interface,
// the level manager with a list of flat levels, the character with its colliders, models and
// feedback sequences, the events and the flow, and the game root, created last.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "enemies/Bullet.h"
#include "enemies/BulletPoolManager.h"
#include "game/EventsManager.h"
#include "game/FlowManager.h"
#include "game/GameManager.h"
#include "game/TweakableData.h"
#include "kits/basekit/marketdistributions/MarketDistributionBehaviour.h"
#include "level/CameraManager.h"
#include "level/GrassBlade.h"
#include "level/GrassManager.h"
#include "level/LevelChunkTemplate.h"
#include "level/LevelData.h"
#include "level/LevelDataSet.h"
#include "level/LevelManager.h"
#include "platform/animation/Animator.h"
#include "platform/animation/Feedbacks.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/VirtualCamera.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerController.h"
#include "player/PlayerEquipment.h"
#include "player/PlayerShootingBehavior.h"
#include "support/KitWorld.h"
#include "support/SourcePath.h"
#include "template/TemplateGraph.h"
#include "ui/GameInterfaceBuilder.h"
#include "ui/InGameWindow.h"
#include "ui/LevelWindow.h"
#include "ui/LoseWindow.h"
#include "ui/TutorialWindow.h"
#include "ui/UIManager.h"
#include "ui/WinWindow.h"

namespace gametest {

using testsupport::SourcePath;

/// Tuning values for tests, written out so that a test reads them at a glance.
inline TweakableData TestTuning(int playerLife = 3) {
    return TweakableData::Parse(R"({"playerSpeedRight": 6, "playerSpeedLeft": 4,
        "changeLaneTime": 0.3, "wallStopDistance": 2, "playerShootFrequency": 4,
        "playerBulletSpeed": 30, "playerBulletDamage": 1, "playerLife": )" +
                                    std::to_string(playerLife) + "}",
                                "test tuning");
}

class GameTestWorld;

struct GameSceneOptions {
    TweakableData Tuning = TestTuning();
    /// z of the end tile of every level (the end marker stands 2 before it).
    float LevelEndZ = 1000.0f;
    /// Flat levels in the list.
    int LevelCount = 3;
    Equipment StartingEquipment = Equipment::None;
    /// Whether sniper bullets kill at once.
    bool OneShotSniperBullets = true;
    /// Fills every level's chunk when it is built (nothing: a flat, empty track).
    std::function<void(engine::GameObject& chunk)> ChunkContent;
    /// Runs once every object exists, before any Awake (so before the root's start-up).
    std::function<void(GameTestWorld&)> BeforeStartUp;
};

/// A bullet template: a small trigger sphere carrying `tag` and a Bullet.
inline engine::Prefab BulletTemplate(const std::string& name, const std::string& tag,
                                     bool oneShot = false) {
    return engine::Prefab(name, [tag, oneShot](engine::GameObject& object) {
        object.SetTag(tag);
        auto& sphere = object.AddComponent<engine::SphereCollider>();
        sphere.SetRadius(0.2f);
        sphere.SetIsTrigger(true);
        object.AddComponent<Bullet>().SetOneShotBullet(oneShot);
    });
}

/// The character's feedback sequences, by file name under assets/player.
inline const std::vector<std::string>& CharacterFeedbackNames() {
    static const std::vector<std::string> names{"Dash",     "Sneak",     "Kill",
                                                "StopKill", "Pickup",    "Hurt",
                                                "Heal",     "Celebrate", "StopCelebrate"};
    return names;
}

class GameTestWorld : public testsupport::KitWorld {
public:
    /// A frame length that floats hold exactly, so positions and durations add up exactly.
    static constexpr float Dt = 1.0f / 32.0f;
    /// Where the character's bullets start, from the character.
    static constexpr glm::vec3 MuzzleOffset{-0.5f, 1.0f, 1.0f};

    /// Offline: the event sender stores events instead of sending them.
    GameTestWorld() { reachability.SetOffline(true); }

    ~GameTestWorld() override {
        // The scene goes while the physics, the tweens and the services still exist.
        Teardown();
    }

    /// Builds the scene; the root's start-up (and with it the first level load) runs at the end.
    void BuildGameScene(const GameSceneOptions& options = {}) {
        tuning = std::make_shared<const TweakableData>(options.Tuning);
        engine::Scene& scene = GetScene();
        scene.BuildDeferred([&] {
            auto& graphObject = scene.CreateGameObject("TemplateGraph");
            auto& market = graphObject.AddComponent<
                KOZ::Kit::BaseKit::MarketDistributions::MarketDistributionBehaviour>();
            graph = &graphObject.AddComponent<KOZ::PrototypeTemplate::TemplateGraph>();
            graph->SetMarketDistributionBehaviour(market);

            ui = &GameInterfaceBuilder::Build(scene);
            BuildLevelManager(scene, options);
            BuildCharacter(scene, options);
            auto& pools = scene.CreateGameObject("BulletPoolManager");
            bulletPools = &pools.AddComponent<BulletPoolManager>();
            bulletPools->SetEnemyBulletTemplate(BulletTemplate("EnemyBullet", "Bullet"));
            bulletPools->SetPlayerBulletTemplate(BulletTemplate("PlayerBullet", "BulletPlayer"));
            bulletPools->SetSniperBulletTemplate(
                BulletTemplate("SniperBullet", "Bullet", options.OneShotSniperBullets));
            BuildCameraAndGrass(scene);
            events = &scene.CreateGameObject("Events").AddComponent<EventsManager>();
            flow = &scene.CreateGameObject("Flow").AddComponent<FlowManager>();

            auto& rootObject = scene.CreateGameObject("GameManager");
            root = &rootObject.AddComponent<GameManager>();
            SetRootReferences(*root);
            if (options.BeforeStartUp)
                options.BeforeStartUp(*this);
        });
    }

    /// Gives a root the scene's managers (a second root gets the same).
    void SetRootReferences(GameManager& gameManager) {
        gameManager.SetTweakableData(tuning);
        gameManager.SetFlowManager(*flow);
        gameManager.SetPlayerController(*player);
        gameManager.SetUIManager(*ui);
        gameManager.SetEventsManager(*events);
        gameManager.SetLevelManager(*level);
        gameManager.SetBulletPoolManager(*bulletPools);
        gameManager.SetCameraManager(*cameras);
        gameManager.SetGrassManager(*grass);
    }

    /// A solid box in the scene (tag "Wall" unless told otherwise), by centre and full size.
    engine::GameObject& AddBox(const glm::vec3& center, const glm::vec3& size,
                               const std::string& tag = "Wall") {
        auto& box = GetScene().CreateGameObject(tag + " box");
        box.SetTag(tag);
        box.GetTransform().SetPosition(center);
        box.AddComponent<engine::BoxCollider>().SetSize(size);
        return box;
    }

    /// A cover wall across the right lane whose near face lies at `frontZ`, `depth` long.
    engine::GameObject& AddRightLaneWall(float frontZ, float depth = 0.5f,
                                         const std::string& tag = "Wall") {
        const float laneX = tuning->PlayerRightPos();
        return AddBox({laneX, 1.0f, frontZ + depth / 2.0f}, {2.0f, 2.0f, depth}, tag);
    }

    /// Frames with the screen held.
    void HoldFor(int frames) {
        Hold({100.0f, 100.0f});
        StepFrames(frames, Dt);
    }
    /// Frames with the screen released.
    void ReleaseFor(int frames) {
        Release();
        StepFrames(frames, Dt);
    }

    /// Frames of Dt until `done` holds; false when `maxSeconds` of game time passed first.
    template <typename Pred>
    bool StepUntil(Pred done, float maxSeconds) {
        for (float t = 0.0f; !done(); t += Dt) {
            if (t > maxSeconds)
                return false;
            Step(Dt);
        }
        return true;
    }

    /// The game's data store file.
    std::filesystem::path GameDataFile() const {
        return DataPath() / (std::string(GameManager::GameDataName) + ".data");
    }

    // --- services ---
    engine::Physics physics{*this};
    engine::Tweens tweens{*this};

    // --- the scene (set by BuildGameScene) ---
    std::shared_ptr<const TweakableData> tuning;
    KOZ::PrototypeTemplate::TemplateGraph* graph = nullptr;
    UIManager* ui = nullptr;
    LevelManager* level = nullptr;
    BulletPoolManager* bulletPools = nullptr;
    CameraManager* cameras = nullptr;
    engine::Camera* camera = nullptr;
    engine::VirtualCamera* sneakCam = nullptr;
    GrassManager* grass = nullptr;
    engine::GameObject* character = nullptr;
    PlayerController* player = nullptr;
    PlayerEquipment* equipment = nullptr;
    PlayerShootingBehavior* shooting = nullptr;
    engine::Transform* muzzle = nullptr;
    engine::ParticleSystem* muzzleFlash = nullptr;
    engine::Animator* animator = nullptr;
    engine::Rigidbody* body = nullptr;
    engine::GameObject* riffle = nullptr;
    engine::GameObject* nakedModel = nullptr;
    engine::GameObject* equippedModel = nullptr;
    std::map<std::string, engine::Feedbacks*> feedbacks;
    EventsManager* events = nullptr;
    FlowManager* flow = nullptr;
    GameManager* root = nullptr;

private:
    /// The camera rig (the real camera and the view behind the character) and a grass manager
    /// whose blades are bare GrassBlade objects.
    void BuildCameraAndGrass(engine::Scene& scene) {
        auto& rig = scene.CreateGameObject("CameraManager");
        cameras = &rig.AddComponent<CameraManager>();
        auto& cameraObject = scene.CreateGameObject("Main Camera", &rig.GetTransform());
        cameraObject.SetTag(engine::Camera::MainCameraTag);
        camera = &cameraObject.AddComponent<engine::Camera>();
        cameraObject.AddComponent<engine::CameraBrain>();
        sneakCam = &scene.CreateGameObject("SneakCam", &rig.GetTransform())
                        .AddComponent<engine::VirtualCamera>();
        cameras->SetCam(*camera);
        cameras->SetSneakCam(*sneakCam);
        grass = &scene.CreateGameObject("GrassManager").AddComponent<GrassManager>();
        grass->SetGrassTemplate(engine::Prefab(
            "GrassBlade", [](engine::GameObject& blade) { blade.AddComponent<GrassBlade>(); }));
    }

    void BuildLevelManager(engine::Scene& scene, const GameSceneOptions& options) {
        using namespace KOZ::PrototypeTemplate;
        auto chunk = std::make_shared<const LevelChunkTemplate>(
            engine::Prefab("Flat chunk",
                           [content = options.ChunkContent](engine::GameObject& root) {
                               if (content)
                                   content(root);
                           }),
            0, glm::vec3(0.0f, 0.0f, options.LevelEndZ));
        std::vector<LevelDataPtr> levels;
        for (int i = 0; i < options.LevelCount; ++i) {
            auto data = std::make_shared<LevelData>();
            data->Init({chunk});
            levels.push_back(std::move(data));
        }
        auto& levelObject = scene.CreateGameObject("LevelManager");
        auto& holder = scene.CreateGameObject("LevelHolder");
        auto& tileStart = scene.CreateGameObject("TileStart");
        auto& tileEnd = scene.CreateGameObject("TileEnd");
        level = &levelObject.AddComponent<LevelManager>();
        level->SetLevelDataSet(std::make_shared<const LevelDataSet>(std::move(levels), nullptr));
        level->SetLevelHolder(&holder.GetTransform());
        level->SetTileStart(&tileStart.GetTransform());
        level->SetTileEnd(&tileEnd.GetTransform());
    }

    void BuildCharacter(engine::Scene& scene, const GameSceneOptions& options) {
        character = &scene.CreateGameObject("Player");
        character->SetTag("Player");
        // Solid, so that sight rays see the character; everything it touches is a trigger.
        auto& contacts = character->AddComponent<engine::BoxCollider>();
        contacts.SetCenter({0.0f, 1.0f, 0.0f});
        contacts.SetSize({0.9f, 2.0f, 0.9f});
        body = &character->AddComponent<engine::Rigidbody>();
        body->SetIsKinematic(true);
        animator = &character->AddComponent<engine::Animator>();

        engine::Transform& t = character->GetTransform();
        riffle = &scene.CreateGameObject("Riffle", &t);
        nakedModel = &scene.CreateGameObject("NakedPlayer", &t);
        equippedModel = &scene.CreateGameObject("EquippedPlayer", &t);
        equipment = &character->AddComponent<PlayerEquipment>();
        equipment->SetModels(riffle, nakedModel, equippedModel);

        PlayerController::FeedbackSet set;
        auto& effects = scene.CreateGameObject("Feedbacks", &t);
        for (const std::string& name : CharacterFeedbackNames()) {
            auto& f = scene.CreateGameObject(name, &effects.GetTransform())
                          .AddComponent<engine::Feedbacks>();
            f.LoadSequence(SourcePath("assets/player/" + name + ".json"));
            feedbacks[name] = &f;
        }
        set.Dash = feedbacks["Dash"];
        set.Sneak = feedbacks["Sneak"];
        set.Kill = feedbacks["Kill"];
        set.StopKill = feedbacks["StopKill"];
        set.Pickup = feedbacks["Pickup"];
        set.Hurt = feedbacks["Hurt"];
        set.Heal = feedbacks["Heal"];
        set.Celebrate = feedbacks["Celebrate"];
        set.StopCelebrate = feedbacks["StopCelebrate"];

        auto& muzzleObject = scene.CreateGameObject("Muzzle", &t);
        muzzleObject.GetTransform().SetLocalPosition(MuzzleOffset);
        muzzle = &muzzleObject.GetTransform();
        muzzleFlash = &muzzleObject.AddComponent<engine::ParticleSystem>();
        shooting = &character->AddComponent<PlayerShootingBehavior>();
        shooting->SetBulletStartPos(muzzle);
        shooting->SetShootParticles(muzzleFlash);

        player = &character->AddComponent<PlayerController>();
        player->SetShootingBehavior(shooting);
        player->SetFeedbacks(set);
        player->SetAnimator(animator);
        player->SetRigidbody(body);
        player->SetPlayerEquipment(equipment);
        player->SetStartingEquipment(options.StartingEquipment);
    }
};

}  // namespace gametest
