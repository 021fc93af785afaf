/*
 * Drives the shipped game content end to end, along two paths. The direct path composes the scene
 * in a DesktopServices world, receives the composed parts through a callback, then ticks the world
 * and reads the live objects. The runner path turns command-line arguments into a HeadlessRunner
 * and judges the game by its summary and by its report, a stream of JSON lines that is parsed and
 * filtered by event name. Both paths work in a temporary folder with its own settings file and
 * capture the log, so whatever a test changes in the settings has to be written before its
 * services or runner are built.
 */
#include "app/GameScene.h"

#include <gtest/gtest.h>

#include <optional>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/DesktopServices.h"
#include "app/HeadlessRunner.h"
#include "enemies/Bullet.h"
#include "enemies/BulletPoolManager.h"
#include "game/EventsManager.h"
#include "game/FlowManager.h"
#include "game/GameManager.h"
#include "game/TweakableData.h"
#include "kits/eventkit/Event.h"
#include "kits/eventkit/EventStorage.h"
#include "level/CameraManager.h"
#include "level/Grass.h"
#include "level/GrassManager.h"
#include "level/LevelManager.h"
#include "platform/core/Files.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/json/Content.h"
#include "platform/render/Camera.h"
#include "platform/render/MaterialTable.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/VirtualCamera.h"
#include "player/PlayerController.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"
#include "template/DataManagerImpl.h"
#include "template/TemplateGraph.h"
#include "ui/IWindow.h"
#include "ui/InGameWindow.h"
#include "ui/UIManager.h"
#include "ui/WinWindow.h"

namespace {

using KOZ::PrototypeTemplate::WindowVisibilityStatus;

// Without QV_SOURCE_DIR the path is relative, so the tests then have to run from the folder that
// holds `assets`.
std::filesystem::path Assets() {
    const char* root = std::getenv("QV_SOURCE_DIR");
    return (root != nullptr ? std::filesystem::path(root) : std::filesystem::path(".")) / "assets";
}

// Takes one JSON document per line. A line that is not valid JSON, an empty one included, makes
// the parse throw, which fails the calling test. The newline at the end of the report adds no
// extra element.
std::vector<nlohmann::json> Lines(const std::string& report) {
    std::vector<nlohmann::json> out;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);)
        out.push_back(nlohmann::json::parse(line));
    return out;
}

// Keeps the report's order, so index 0 is the first such event of the run. Each line must have an
// "event" key: operator[] on a const json object requires the key to exist.
std::vector<nlohmann::json> Events(const std::vector<nlohmann::json>& lines,
                                   const std::string& event) {
    std::vector<nlohmann::json> out;
    for (const auto& l : lines) {
        if (l["event"] == event)
            out.push_back(l);
    }
    return out;
}

// GoogleTest builds a new fixture for each test, so no data folder, settings file or log carries
// over from one test to the next.
class GameSceneTest : public ::testing::Test {
protected:
    // The members are constructed before this body runs, so the folder is there. The temporary
    // stream closes at the end of the statement, which puts the empty settings object on disk
    // before a test reads it. Tests that need other settings overwrite the file.
    GameSceneTest() { std::ofstream(tmp / "settings.json") << "{}"; }

    // For tests that build the services themselves. The folder, the settings file and the seed are
    // the ones Run passes as arguments, so both paths start from the same conditions.
    engine::DesktopServicesOptions ServiceOptions() {
        engine::DesktopServicesOptions o;
        o.DataDir = tmp / "data";
        o.SettingsFile = tmp / "settings.json";
        o.Offline = true;  // events are stored, nothing leaves the machine
        o.Seed = 5;
        o.Log = &log;
        return o;
    }

    // Appends the common arguments after the test's own: {"--seconds", "1"} becomes --seconds 1
    // --headless --seed 5 --offline, then the data folder and the settings file. Pass false for
    // `offline` only when the settings point at a local server.
    RunOptions Run(std::vector<std::string> args, bool offline = true) {
        for (std::string a : {"--headless", "--seed", "5"})
            args.push_back(a);
        if (offline)
            args.push_back("--offline");
        args.insert(args.end(), {"--data-dir", (tmp / "data").string(), "--settings",
                                 (tmp / "settings.json").string()});
        return RunOptions::Parse(args);
    }

    /// A runner's configuration: the shipped assets, this test's log, the report (if any).
    HeadlessRunConfig Config(RunOptions options, std::ostream* report = nullptr) {
        // StopRequested keeps its default here; a test that needs a stop flag sets it on the
        // returned value. The report and the log are passed as pointers, so both must outlive the
        // runner.
        HeadlessRunConfig config;
        config.Options = std::move(options);
        config.AssetsDir = Assets();
        config.Report = report;
        config.Log = &log;
        return config;
    }

    // Members of the fixture outlive the locals of a test body. Services and runners are such
    // locals, so the log they point to and the folder they write to are still there while they
    // shut down.
    testsupport::TempDir tmp;
    engine::CapturingLog log;
};

// Loads the scene without ticking a frame, so what is checked here is the state the start-up alone
// leaves behind.
TEST_F(GameSceneTest, ShippedContentComposesAndStartsTheFirstLevel) {
    engine::DesktopServices services(ServiceOptions());
    GameSceneParts parts;
    // Starts as true so that a callback that is never called fails the check below instead of
    // passing it unnoticed.
    bool rootAwakeWhenComposed = true;
    GameScene::Load(services.GetWorld(), Assets(), [&](const GameSceneParts& p) {
        parts = p;
        rootAwakeWhenComposed = GameManager::Instance() != nullptr;
    });

    EXPECT_FALSE(rootAwakeWhenComposed) << "the parts must be handed over before the start-up";
    ASSERT_NE(parts.Root, nullptr);
    // The parts have unrelated types; as void pointers they fit into one list for the null check.
    for (const void* part :
         {static_cast<const void*>(parts.Graph), static_cast<const void*>(parts.Flow),
          static_cast<const void*>(parts.Events), static_cast<const void*>(parts.Level),
          static_cast<const void*>(parts.Player), static_cast<const void*>(parts.Interface),
          static_cast<const void*>(parts.MainCamera)}) {
        EXPECT_NE(part, nullptr);
    }
    // The static accessors must lead to the objects of this scene, not to leftovers of an earlier
    // one.
    EXPECT_EQ(GameManager::Instance(), parts.Root);
    EXPECT_EQ(&KOZ::PrototypeTemplate::TemplateGraph::Get(), parts.Graph);
    EXPECT_EQ(engine::Camera::Main(services.GetWorld().GetScene()), parts.MainCamera);

    // The start-up ran the first level load: level 0, playing, the character at the start.
    const TweakableData tuning = TweakableData::LoadFile(Assets() / "tuning.json");
    EXPECT_TRUE(GameManager::IsGamePlaying());
    EXPECT_EQ(parts.Level->LevelId(), 0);
    ASSERT_NE(parts.Level->CurrentLevelObject(), nullptr);
    EXPECT_GT(parts.Level->EndTileZ(), 0.0f);
    // Exact comparison works because no frame has run: the character still stands where the
    // start-up put it, at the tuning's right-lane x.
    EXPECT_EQ(parts.Player->GetTransform().Position(),
              glm::vec3(tuning.PlayerRightPos(), 0.0f, 0.0f));
    EXPECT_EQ(parts.Player->LifeCurrent(), tuning.PlayerLife());
    EXPECT_EQ(parts.Player->GetGameObject().Tag(), "Player");
    EXPECT_EQ(parts.Interface->GetInGameWindow().VisibilityStatus(),
              WindowVisibilityStatus::Opened);
    EXPECT_EQ(parts.Interface->GetWinWindow().VisibilityStatus(), WindowVisibilityStatus::Closed);
    EXPECT_FALSE(services.GetWorld().GetScene().FindGameObjectsWithTag("Wall").empty());
    EXPECT_TRUE(std::filesystem::exists(tmp / "data" / "game_event_iid.dat"));
    // The message after << is evaluated only when the expectation fails, and then the list has at
    // least one entry, so index 0 exists.
    EXPECT_TRUE(log.Messages(engine::LogType::Error).empty())
        << log.Messages(engine::LogType::Error)[0];
}

// Breaks one file at a time in a copy of the assets. Loading has to throw a ContentError that
// names the culprit, first from GameContent::Load directly, then out of the runner's constructor.
TEST_F(GameSceneTest, ABadContentFileStopsTheStartAndIsNamed) {
    struct Case {
        const char* File;
        const char* Text;
    };
    // Each text replaces the whole file, not just one key. The loop checks that the file is named,
    // not which problem was reported, so a new case needs only a path and a text that the loader
    // refuses.
    const std::vector<Case> cases = {
        {"tuning.json", R"({"playerSpeedRight": "fast"})"},
        {"tuning.json", "{ not json"},
        {"levels/levels.json", R"({"levels": [], "extra": 1})"},
        {"player/Dash.json", R"({"name": "Dash", "effects": [{"type": "wobble"}]})"},
        {"prefabs/hazards.json",
         R"({"prefabs": [{"name": "Bomb", "components": [{"type": "Mine"}]}]})"},
        // Sound cues that no definition in sounds/ answers, in a player and a prefab sequence.
        {"player/Hurt.json",
         R"({"name": "Hurt", "effects": [{"type": "soundCue", "cue": "player_hurt"},
                                          {"type": "soundCue", "cue": "ouch"}]})"},
        {"prefabs/feedbacks/BombExplosion.json",
         R"({"name": "Boom", "effects": [{"type": "soundCue", "cue": "kaboom"}]})"},
        {"sounds/enemy_hurt.json", R"({"wave": "kazoo"})"},
        // A library without the snipers' bullet template.
        {"prefabs/bullets.json",
         R"({"prefabs": [{"name": "EnemyBullet"}, {"name": "PlayerBullet"}]})"},
    };
    for (const Case& c : cases) {
        // A new copy for each case keeps the breakages from adding up, so the error can come only
        // from the file under test. The shipped assets are only read.
        testsupport::TempDir copy;
        std::filesystem::copy(Assets(), copy.Path(), std::filesystem::copy_options::recursive);
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the load below reads it.
        std::ofstream(copy / c.File, std::ios::trunc) << c.Text;
        try {
            GameContent::Load(copy.Path());
            // Reached only when the load returned. The failure is recorded and the loop goes on to
            // the next case; an exception of another type is not caught here and ends the test.
            ADD_FAILURE() << "accepted a broken " << c.File;
        } catch (const engine::content::ContentError& e) {
            // The file, or for a missing template the library's folder.
            const std::filesystem::path named =
                std::string(c.File) == "prefabs/bullets.json" ? "prefabs" : c.File;
            // Only the last part of the path is searched for: "levels/levels.json" is found by
            // "levels.json", so the message may show any folder in front of it.
            EXPECT_NE(std::string(e.what()).find(named.filename().string()), std::string::npos)
                << e.what();
        }
    }

    // A missing sound names the sequence, the effect and the cue.
    {
        testsupport::TempDir copy;
        std::filesystem::copy(Assets(), copy.Path(), std::filesystem::copy_options::recursive);
        // Here the sequence files stay as shipped and the sound definition goes, the reverse of
        // the cue cases above, so the error has to point at the place that uses the sound.
        std::filesystem::remove(copy / "sounds/sniper_shot.json");
        try {
            GameContent::Load(copy.Path());
            ADD_FAILURE() << "accepted a sequence whose sound is gone";
        } catch (const engine::content::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find("SniperS"), std::string::npos) << e.what();
            // The place is a path inside the sequence's JSON: the `cue` of the first entry in
            // `effects`.
            EXPECT_EQ(e.Place(), "effects[0].cue");
            EXPECT_NE(e.Problem().find("\"sniper_shot\""), std::string::npos) << e.what();
        }
    }

    // Through the runner nothing is created either.
    testsupport::TempDir copy;
    std::filesystem::copy(Assets(), copy.Path(), std::filesystem::copy_options::recursive);
    // Valid JSON, but an array where the tuning is an object with named values.
    std::ofstream(copy / "tuning.json", std::ios::trunc) << "[]";
    // Filled by hand because Config would point the runner at the shipped assets instead of the
    // broken copy.
    HeadlessRunConfig config;
    config.Options = Run({"--seconds", "1"});
    config.AssetsDir = copy.Path();
    config.Log = &log;
    EXPECT_THROW(HeadlessRunner{std::move(config)}, engine::content::ContentError);
    // The data folder is missing only if the content was refused before anything was written to
    // it. This holds because nothing earlier in the test creates the folder.
    EXPECT_FALSE(std::filesystem::exists(tmp / "data"));
}

// The three bullet pools are filled from the library's templates, each with its tag, its trail
// and, for the snipers, the one-shot flag.
TEST_F(GameSceneTest, TheBulletPoolsHoldTheLibrarysTemplates) {
    engine::DesktopServices services(ServiceOptions());
    GameSceneParts parts;
    GameScene::Load(services.GetWorld(), Assets(), [&](const GameSceneParts& p) { parts = p; });
    ASSERT_NE(parts.Bullets, nullptr);
    EXPECT_EQ(&GameManager::BulletPoolManager(), parts.Bullets);
    // Holds the pool by reference, so Pick and Return below act on the scene's own pools.
    struct Expected {
        Bullet::Pool& Pool;
        const char* Tag;
        bool OneShot;
    };
    // Enemy and sniper bullets share the tag "Bullet"; the one-shot flag is what tells the two
    // rows apart, and a failure traced as "Bullet" can belong to either.
    for (const Expected& e : {Expected{parts.Bullets->EnemyBulletPool(), "Bullet", false},
                              Expected{parts.Bullets->PlayerBulletPool(), "BulletPlayer", false},
                              Expected{parts.Bullets->SniperBulletPool(), "Bullet", true}}) {
        SCOPED_TRACE(e.Tag);
        Bullet& bullet = e.Pool.Pick();
        EXPECT_EQ(bullet.GetGameObject().Tag(), e.Tag);
        EXPECT_EQ(bullet.IsOneShotBullet(), e.OneShot);
        EXPECT_NE(bullet.GetGameObject().GetComponent<engine::TrailRenderer>(), nullptr);
        // Goes back to the pool it was picked from, which leaves the scene as it was for the next
        // row.
        e.Pool.Return(bullet);
    }
}

TEST_F(GameSceneTest, TheCameraRigFollowsTheCharacterAndTheShippedGrassFillsFromThePool) {
    engine::DesktopServices services(ServiceOptions());
    // Loaded here and handed to the scene definition, so that test and scene share one content
    // object. The blades' material is compared with grassMaterial by pointer below, which a second
    // load of the same files would not satisfy.
    const auto content = GameContent::Load(Assets());
    const engine::MaterialPtr grassMaterial = content->Materials->Find(GameContent::GrassMaterial);
    ASSERT_NE(grassMaterial, nullptr) << "in the table before the level content is read";
    EXPECT_EQ(grassMaterial->GetShader().Name(), "Grass");
    for (const char* property : {"_Color", "_TipColor", "_BendRadius", "_BendStrength"})
        EXPECT_TRUE(grassMaterial->HasProperty(property)) << property;

    GameSceneParts parts;
    services.GetWorld().LoadScene(
        GameScene::Definition(content, [&](const GameSceneParts& p) { parts = p; }));
    ASSERT_NE(parts.Cameras, nullptr);
    ASSERT_NE(parts.Grass, nullptr);
    EXPECT_EQ(&GameManager::CameraManager(), parts.Cameras);
    EXPECT_EQ(&GameManager::GrassManager(), parts.Grass);

    // The real camera and two views below the rig; the views got the character at the load.
    engine::Transform& rig = parts.Cameras->GetTransform();
    EXPECT_EQ(&parts.MainCamera->GetTransform(), rig.Find(GameScene::CameraName));
    auto* sneak =
        rig.Find(GameScene::SneakCamName)->GetGameObject().GetComponent<engine::VirtualCamera>();
    auto* wide =
        rig.Find(GameScene::WideCamName)->GetGameObject().GetComponent<engine::VirtualCamera>();
    ASSERT_NE(sneak, nullptr);
    ASSERT_NE(wide, nullptr);
    engine::Transform& character = parts.Player->GetTransform();
    for (const engine::VirtualCamera* view : {sneak, wide}) {
        // Both views are compared by address with the character's transform: a view aimed at
        // another object in the same spot would fail.
        EXPECT_EQ(view->Follow().Get(), &character);
        EXPECT_EQ(view->LookAt().Get(), &character);
    }
    EXPECT_EQ(parts.Cameras->CurrentVirtualCamera(), sneak);
    EXPECT_FALSE(wide->GetGameObject().ActiveSelf());
    // One frame runs before the live view and the shader globals are read.
    services.GetWorld().Tick(1.0f / 60.0f);
    EXPECT_EQ(engine::VirtualCamera::Live(services.GetWorld().GetScene()), sneak);

    // The first level's patches took their blades: every one is a grass-material blade, none on
    // a lane (the lanes are at x = -2 and 2, the character 0.9 wide).
    const auto& picked = parts.Grass->GrassPool()->Picked();
    ASSERT_FALSE(picked.empty());
    int patches = 0;
    for (const Grass* patch : services.GetWorld().GetScene().FindObjectsOfType<Grass>()) {
        // Counts patches, not blades: the product is compared with zero first, then 1 or 0 is
        // added. A 4 by 3 patch adds 1, a patch with 0 in either direction adds 0.
        patches += patch->BladesX() * patch->BladesZ() > 0 ? 1 : 0;
    }
    EXPECT_GE(patches, 2);
    for (const auto& blade : picked) {
        const engine::GameObject& object = blade->GetGameObject();
        EXPECT_EQ(object.GetComponent<engine::Renderer>()->SharedMaterial(), grassMaterial);
        const float x = object.GetTransform().Position().x;
        // The inner abs folds both lanes onto x = 2, the outer one gives the distance from that
        // lane's centre, and 0.45 is half the character's width. A blade at x = -2.3 is 0.3 away
        // and fails; one at x = 0 is 2 away and passes.
        EXPECT_GT(std::abs(std::abs(x) - 2.0f), 0.45f) << "a blade on a lane at x " << x;
    }
    // The character bends the grass: the globals name it.
    EXPECT_EQ(engine::Shader::GetGlobalFloat(GrassManager::PositionCountGlobal), 1.0f);
    // Exact comparison: the global must hold the position the character has after the tick, not
    // the one from a frame before. The fourth component is 0.
    EXPECT_EQ(engine::Shader::GetGlobalVectorArray(GrassManager::PositionsGlobal)[0],
              glm::vec4(character.Position(), 0.0f));
    // The globals are static and would otherwise still name this test's character when a later
    // test in the same process reads them.
    engine::Shader::ResetGlobals();
}

// The character runs into the first cover wall of level 0 and waits there; a hold takes it out
// into the open lane and past the wall, and letting go brings it back into cover.
TEST_F(GameSceneTest, TheCharacterStopsAtTheFirstWallAndStepsOutWhileHeld) {
    engine::DesktopServices services(ServiceOptions());
    GameSceneParts parts;
    GameScene::Load(services.GetWorld(), Assets(), [&](const GameSceneParts& p) { parts = p; });
    engine::World& world = services.GetWorld();
    PlayerController& player = *parts.Player;
    const float dt = 1.0f / 60.0f;

    // 1e9 stands for "no wall found yet" and is checked after the loop. The loop keeps the
    // right-lane wall (x above 0) whose front is nearest, taking the local z scale as its depth: a
    // wall at z 20 with scale 2 has its front at 19 and its back at 21.
    float wallFront = 1e9f;
    float wallBack = 0.0f;
    for (engine::GameObject* wall : world.GetScene().FindGameObjectsWithTag("Wall")) {
        const glm::vec3 p = wall->GetTransform().Position();
        const float half = wall->GetTransform().LocalScale().z / 2.0f;
        if (p.x > 0.0f && p.z - half < wallFront) {
            wallFront = p.z - half;
            wallBack = p.z + half;
        }
    }
    ASSERT_LT(wallFront, 1e9f);

    // Ticks until the condition holds or the game time is used up. The condition is tested before
    // each tick, so one that already holds runs no frame, and once more at the end, so the last
    // tick counts too. The seconds are simulated: 10 seconds are about 600 ticks, however fast
    // they run.
    auto stepUntil = [&](auto done, float seconds) {
        for (float t = 0.0f; t < seconds; t += dt) {
            if (done())
                return true;
            world.Tick(dt);
        }
        return done();
    };
    ASSERT_TRUE(stepUntil([&] { return player.CurrentForwardSpeed() == 0.0f; }, 10.0f));
    // One more frame after the speed reached zero, then the position is taken. The next tick must
    // leave z exactly unchanged, which a character that still creeps forward would not.
    world.Tick(dt);
    const float stoppedAt = player.GetTransform().Position().z;
    world.Tick(dt);
    EXPECT_EQ(player.GetTransform().Position().z, stoppedAt) << "it keeps walking into the wall";
    EXPECT_LT(stoppedAt, wallFront);
    // Bounds the stop from the other side, so that halting far too early fails as well. With a
    // wall front at 19 and a stop distance of 1.5, the character has to stand from 17 up to, but
    // not at, 19.
    EXPECT_GE(stoppedAt, wallFront - GameManager::TweakableData().WallStopDistance() - 0.5f);
    EXPECT_EQ(player.CurrentPositionState(), PositionState::Right);

    // The press lasts over the following ticks until ReleasePrimary, so the steps below all run
    // with the button held.
    services.Input().PressPrimary({540.0f, 400.0f});
    ASSERT_TRUE(
        stepUntil([&] { return player.CurrentPositionState() == PositionState::Left; }, 2.0f));
    EXPECT_LT(player.GetTransform().Position().x, 0.0f);
    // The open lane has no wall: the character runs on past the cover while held.
    ASSERT_TRUE(
        stepUntil([&] { return player.GetTransform().Position().z > wallBack + 1.0f; }, 5.0f));
    EXPECT_EQ(player.CurrentPositionState(), PositionState::Left);
    // Released only once the character is more than 1 past the wall's back, so the first wall can
    // no longer stop it when it returns to the right lane.
    services.Input().ReleasePrimary();
    ASSERT_TRUE(
        stepUntil([&] { return player.CurrentPositionState() == PositionState::Right; }, 5.0f));
    const float backInCover = player.GetTransform().Position().z;
    world.Tick(dt);
    EXPECT_GT(player.GetTransform().Position().z, backInCover) << "it runs on in the right lane";
    EXPECT_TRUE(GameManager::IsGamePlaying());
}

// Progress is measured on the character's position of the same frame: the end is reported in the
// first frame in which the character stands at or past the end tile.
TEST_F(GameSceneTest, TheEndIsReportedInTheFrameTheCharacterReachesTheEndTile) {
    engine::DesktopServices services(ServiceOptions());
    GameSceneParts parts;
    GameScene::Load(services.GetWorld(), Assets(), [&](const GameSceneParts& p) { parts = p; });
    engine::World& world = services.GetWorld();
    // The mark lies 2 beyond the end tile's own position: a tile at z 100 gives 102. It is taken
    // before the first tick and stays fixed for the run.
    const float endZ = parts.Level->TileEnd()->Position().z + 2.0f;
    float lastFrameZ = 0.0f;
    std::optional<float> zWhenReported;
    std::optional<float> zFrameBefore;
    // Called from inside a tick, when lastFrameZ still holds the position from before that tick.
    // The listener refers to locals of this test, so the event must not be raised after they are
    // gone.
    parts.Events->OnEndLevelReached.Add([&] {
        zWhenReported = parts.Player->GetTransform().Position().z;
        zFrameBefore = lastFrameZ;
    });
    services.Input().PressPrimary({540.0f, 400.0f});  // the open lane has no walls
    // Ends with the report, or after 7200 frames (120 seconds of game time), so an end that is
    // never reported fails the check below instead of hanging the test.
    for (int frame = 0; frame < 60 * 120 && !zWhenReported; ++frame) {
        lastFrameZ = parts.Player->GetTransform().Position().z;
        world.Tick(1.0f / 60.0f);
    }
    ASSERT_TRUE(zWhenReported.has_value());
    // The two bounds together pin the frame: this position is at or past the mark and the one a
    // frame earlier is short of it, so a report that comes a frame late fails.
    EXPECT_GE(*zWhenReported, endZ);
    EXPECT_LT(*zFrameBefore, endZ);
}

TEST_F(GameSceneTest, AnInputScriptDrivesTheRunnerAndItsReport) {
    std::ostringstream report;
    // Holds the button from second 4 to second 6 of an 8 second run. At 60 frames a second that
    // makes the 480 frames expected below.
    HeadlessRunConfig config = Config(Run({"--input", "4-6", "--seconds", "8"}), &report);
    HeadlessRunner runner(std::move(config));
    const HeadlessRunSummary summary = runner.Run();
    EXPECT_EQ(summary.Frames, 480);

    const auto lines = Lines(report.str());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front()["frame"], 0);
    const auto loads = Events(lines, "level_loaded");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0]["level"], 0);
    EXPECT_EQ(loads[0]["entry"], 0);
    // at() throws when there is no such event, which fails the test cleanly; plain indexing into
    // an empty vector would be undefined.
    EXPECT_EQ(Events(lines, "life_changed").at(0)["life"], 3);

    // Nothing moves sideways before the hold; the hold starts the move left in its first frame,
    // the release brings the character back once it is past the wall.
    const auto lanes = Events(lines, "lane");
    // Fatal on purpose of the indexing below: with fewer than four lines, lanes[i] would read past
    // the end.
    ASSERT_EQ(lanes.size(), 4u) << report.str();
    const std::vector<std::string> states = {"TransitioningToLeft", "Left", "TransitioningToRight",
                                             "Right"};
    for (std::size_t i = 0; i < states.size(); ++i)
        EXPECT_EQ(lanes[i]["state"], states[i]);
    // The line carries the time at the end of its frame: the frame that starts at 4.0 reports
    // 4.0167. The tolerance of 0.001 is far below a frame's 0.0167, so a move that starts one
    // frame early or late fails.
    EXPECT_NEAR(lanes[0]["t"].get<double>(), 4.0 + 1.0 / 60.0, 1e-3);
    // Only a lower bound, because the way back also waits for the wall to be passed and so may
    // start later than the release.
    EXPECT_GE(lanes[2]["t"].get<double>(), 6.0);

    // The step out sounds in the frame the move left starts, the return to cover in the frame
    // the move right starts, each at its sequence's volume.
    const auto sounds = Events(lines, "sound");
    // True if the cue sounded in the frame that ends at t. A difference below 1e-6 can only mean
    // the same frame. The `template` keyword is needed because the type of `line` is a template
    // parameter of the inner lambda.
    const auto soundAt = [&](const std::string& cue, double t) {
        return std::any_of(sounds.begin(), sounds.end(), [&](const auto& line) {
            return line["cue"] == cue && std::abs(line["t"].template get<double>() - t) < 1e-6;
        });
    };
    EXPECT_TRUE(soundAt("dash_whoosh", lanes[0]["t"].get<double>())) << report.str();
    EXPECT_TRUE(soundAt("sneak_step", lanes[2]["t"].get<double>())) << report.str();
    for (const auto& line : sounds) {
        if (line["cue"] == "dash_whoosh") {
            EXPECT_NEAR(line["volume"].get<double>(), 0.7, 1e-6);
        }
    }

    const auto& last = lines.back();
    EXPECT_EQ(last["event"], "summary");
    EXPECT_EQ(last["frames"], 480);
    EXPECT_EQ(last["levels_won"], 0);
    EXPECT_EQ(last["seed"], 5);
    // The summary's count must match the sound lines written during the run.
    EXPECT_EQ(last["sounds"], sounds.size());
}

// Ctrl-C before the first frame: the summary is still written, and the application start event,
// still waiting for its send job, is stored by the quit instead of being lost.
TEST_F(GameSceneTest, AStopRequestEndsTheRunInOrderAndKeepsPendingEvents) {
    // Declared before the runner, so it is still listening while the runner shuts down.
    testsupport::LoopbackServer server;
    server.RespondByDefault({200, "{}"});
    // Production and development addresses both lead to the local server, so whichever set the
    // game picks, this online run stays on the machine.
    nlohmann::json settings = {{"eventsUrlProd", server.Url("/ev")},
                               {"eventsUrlDev", server.Url("/ev")},
                               {"sessionUrlProd", server.Url("/ping")},
                               {"sessionUrlDev", server.Url("/ping")}};
    std::ofstream(tmp / "settings.json", std::ios::trunc) << settings.dump();
    // Set before the runner exists, so the run ends before its first frame. The type is the one a
    // signal handler may write to.
    volatile std::sig_atomic_t stop = 1;
    std::ostringstream report;
    HeadlessRunConfig config = Config(Run({"--autoplay"}, false), &report);
    config.StopRequested = &stop;
    {
        // The inner block ends the runner's life before the data folder is opened a second time
        // below, so the storage is read after the shutdown has finished.
        HeadlessRunner runner(std::move(config));
        const HeadlessRunSummary summary = runner.Run();
        EXPECT_TRUE(summary.Interrupted);
        EXPECT_EQ(summary.Frames, 0);
        EXPECT_EQ(summary.Shutdown.RequestsLeftInFlight, 0u);
    }
    const auto lines = Lines(report.str());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["event"], "summary");
    EXPECT_EQ(lines.back()["interrupted"], true);

    // A second storage on the same folder shows what really reached the disk, independent of the
    // runner's own objects.
    engine::CapturingLog storageLog;
    KOZ::Kit::EventKit::EventStorage storage(tmp / "data", storageLog);
    const std::string stored = KOZ::Kit::EventKit::Event::ToJson(storage.GetSavedEvents());
    EXPECT_NE(stored.find("\"application_start\""), std::string::npos) << stored;
    // With the event in the storage and no request at the server, it was kept for later rather
    // than sent.
    EXPECT_TRUE(server.RequestsTo("/ev").empty());
}

// A start-up step that fails (here the market check: the scene ships the Google store, which an
// emulated iPhone runtime refuses) leaves the game without a level: the runner says so.
TEST_F(GameSceneTest, AStartUpThatNeverLoadsALevelIsAnError) {
    // Has to be written before the runner is built, since the start-up runs in its constructor.
    std::ofstream(tmp / "settings.json", std::ios::trunc) << R"({"runtime": "ios"})";
    HeadlessRunConfig config = Config(Run({"--seconds", "1"}));
    // The failure event is static and shared by all stores, so the test compares its listener
    // count before and after instead of expecting zero.
    const std::size_t listenersBefore =
        KOZ::PrototypeTemplate::DataManagerImpl::OnAnyFailure().Count();
    EXPECT_THROW(HeadlessRunner{std::move(config)}, GameStartError);
    EXPECT_TRUE(log.Contains("Impossible runTime type", engine::LogType::Error));

    // The runner that never started listens to no store any more (the sanitizer build would
    // also see it reached through a freed runner).
    EXPECT_EQ(KOZ::PrototypeTemplate::DataManagerImpl::OnAnyFailure().Count(), listenersBefore);
    // A folder where the store expects its file makes the read fail, at a time when the runner is
    // already gone.
    std::filesystem::create_directories(tmp / "later" / "other.data");
    engine::CapturingLog storeLog;
    KOZ::PrototypeTemplate::DataManagerImpl unreadable("other", tmp / "later", &storeLog);
    EXPECT_TRUE(storeLog.Contains("other.data not read", engine::LogType::Error));
}

// The game store's file taken away after the start (a folder in its place): every save after
// an end-of-level window fails, the run goes on, and the summary says what failed.
TEST_F(GameSceneTest, SavesThatFailMidRunAreCountedAndNamedInTheSummary) {
    std::ostringstream report;
    HeadlessRunConfig config = Config(Run({"--autoplay", "--seconds", "40"}), &report);
    HeadlessRunner runner(std::move(config));
    // Done after the runner is built, so the start still finds a usable store and only later saves
    // fail. The inner folder keeps this one from being empty, so a plain remove cannot clear it
    // out of the way.
    std::filesystem::create_directories(tmp / "data" / "quorvane_game_data.data" / "x");
    const HeadlessRunSummary summary = runner.Run();

    ASSERT_GE(summary.LevelsWon, 1) << "the run went on past the failed save";
    EXPECT_EQ(summary.Saves, 0);
    EXPECT_GE(summary.FileFailures, 1);
    // rfind with position 0 can match only at the start, so 0 means that the message begins with
    // this text; what follows is the system's own reason and is not compared.
    EXPECT_EQ(summary.FirstFileFailure.rfind("quorvane_game_data.data: not saved: ", 0), 0u)
        << summary.FirstFileFailure;
    EXPECT_NE(HeadlessRunner::Describe(summary).find(summary.FirstFileFailure), std::string::npos);

    const auto lines = Lines(report.str());
    const auto failed = Events(lines, "file_failed");
    // Each counted failure must have its own line in the report, not just the first one.
    ASSERT_EQ(static_cast<int>(failed.size()), summary.FileFailures);
    EXPECT_EQ(failed[0]["file"], "quorvane_game_data.data");
    const auto& last = lines.back();
    EXPECT_EQ(last["event"], "summary");
    EXPECT_EQ(last["file_failures"], summary.FileFailures);
    EXPECT_EQ(last["first_file_failure"], summary.FirstFileFailure);
}

// The counterpart of the test above: the same arguments with the store left intact.
TEST_F(GameSceneTest, AGoodRunReportsNoFileFailures) {
    std::ostringstream report;
    HeadlessRunConfig config = Config(Run({"--autoplay", "--seconds", "40"}), &report);
    HeadlessRunner runner(std::move(config));
    const HeadlessRunSummary summary = runner.Run();
    // Without at least one save, zero failures would prove nothing.
    ASSERT_GE(summary.Saves, 1);
    EXPECT_EQ(summary.FileFailures, 0);
    const auto lines = Lines(report.str());
    const auto& last = lines.back();
    EXPECT_EQ(last["file_failures"], 0);
    // After a good run the key is left out altogether rather than written empty.
    EXPECT_FALSE(last.contains("first_file_failure"));
}

// --start-level writes the level as the game's store writes it, next to what the store holds.
TEST_F(GameSceneTest, TheRunStartsAtTheGivenLevel) {
    // The folder must exist before the stream below can create the file in it. The entry "Other"
    // stands for data that is unrelated to the level.
    std::filesystem::create_directories(tmp / "data");
    std::ofstream(tmp / "data" / "quorvane_game_data.data") << R"({"Other":"kept"})";
    std::ostringstream report;
    HeadlessRunConfig config = Config(Run({"--start-level", "2", "--frames", "2"}), &report);
    HeadlessRunner runner(std::move(config));
    const HeadlessRunSummary summary = runner.Run();
    EXPECT_EQ(summary.Level, 2);
    const auto loads = Events(Lines(report.str()), "level_loaded");
    // A single load shows that the run goes straight to level 2 and does not load level 0 first.
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0]["level"], 2);
    // Compares the whole text, so the entry already there must keep its place and value, with the
    // level added after it.
    EXPECT_EQ(engine::files::ReadAll(tmp / "data" / "quorvane_game_data.data"),
              R"({"Other":"kept","Level_quorvane_level":2})");
}

}  // namespace
