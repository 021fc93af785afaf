// The combat content: prefab files and chunk objects that place prefabs, built into enemies,
// hazards, bullets and pickups with their references bound; the errors of bad files; and the
// shipped levels, which must use every kind and stay winnable from the right lane's cover.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "enemies/Bomb.h"
#include "enemies/Bullet.h"
#include "enemies/EnemyKillRange.h"
#include "enemies/EnemyPatroller.h"
#include "enemies/EnemyShield.h"
#include "enemies/EnemyShooter.h"
#include "enemies/EnemySniper.h"
#include "enemies/Shield.h"
#include "enemies/Wall.h"
#include "game/GameTestWorld.h"
#include "level/LevelContentLoader.h"
#include "level/LevelData.h"
#include "level/LevelDataSet.h"
#include "platform/json/Content.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/TrailRenderer.h"
#include "support/TempDir.h"
#include "ui/HealthBar.h"

using engine::content::ContentError;
using Json = nlohmann::ordered_json;
using KOZ::PrototypeTemplate::LevelChunkTemplatePtr;
using KOZ::PrototypeTemplate::LevelDataSet;
using KOZ::PrototypeTemplate::LevelType;

namespace {

// Describes a small prefab library and a track as JSON, writes them to a temporary folder, loads
// them with LevelContentLoader and inspects the objects instantiated in a GameTestWorld. The
// bad-file table reuses the same JSON: each row breaks it in memory, the files are written again,
// and the reported file, place and problem are compared. The shipped levels are then loaded, their
// chunks instantiated and counted into a Census, and positions checked against the tuning values.
// Finally, shipped prefabs are put in front of a running character and the world is stepped. Files
// must be on disk before a loader reads them, and the game scene is built before anything is
// instantiated.
void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// --- a small prefab library and a track that places it ---------------------------------------

Json Body(Json enemy) {
    // Puts the enemy's own component last, at index 3. EnemyOf and the expected places in the
    // bad-file table depend on that position, so a component added here must go after it or those
    // indices have to change.
    return Json::array({{{"type", "Rigidbody"}},
                        {{"type", "BoxCollider"}, {"center", {0, 1, 0}}, {"trigger", true}},
                        {{"type", "Animator"}},
                        std::move(enemy)});
}

// The sphere comes before the EnemyKillRange. When a bad-file row erases the sphere, the
// EnemyKillRange moves to index 0, which is why that row expects the error at components[0].
Json KillRange() {
    return {
        {"name", "KillRange"},
        {"tag", "Enemy"},
        {"components", Json::array({{{"type", "SphereCollider"}, {"radius", 1}, {"trigger", true}},
                                    {{"type", "EnemyKillRange"}}})}};
}

// An object for a mesh made while running. Its material, Fan, is the one PrefabFile defines, and
// the tests later read the mesh from a MeshFilter on the same object.
Json Runtime(const std::string& name) {
    return {{"name", name},
            {"components",
             Json::array({{{"type", "MeshRenderer"}, {"material", "Fan"}, {"mesh", "Runtime"}}})}};
}

Json Image(const std::string& name) {
    return {{"name", name}, {"components", Json::array({{{"type", "Image"}}})}};
}

Json PrefabFile() {
    // cone, killRange, healthBar and hurt name children of this object, while loot names another
    // prefab of the library. Coin stands after Guard in the list, so loading has to cope with a
    // name that is defined later.
    const Json guard = {
        {"name", "Guard"},
        {"rotation", {0, 180, 0}},
        {"components", Body({{"type", "EnemyPatroller"},
                             {"cone", "Cone"},
                             {"killRange", "KillRange"},
                             {"healthBar", "Bar"},
                             {"hurt", "Hurt"},
                             {"loot", "Coin"},
                             {"hasLife", true},
                             {"fieldOfView", 80},
                             {"visualizationMeshResolution", 0.25}})},
        {"children",
         Json::array(
             {KillRange(),
              Runtime("Cone"),
              {{"name", "Bar"},
               {"components",
                Json::array({{{"type", "Canvas"}},
                             {{"type", "HealthBar"}, {"fill", "Fill"}, {"follow", "Follow"}}})},
               {"children", Json::array({Image("Follow"), Image("Fill")})}},
              {{"name", "Hurt"},
               {"components",
                Json::array({{{"type", "Feedbacks"}, {"sequence", "fx/hurt.json"}}})}}})}};
    // The shield reference is required: a bad-file row erases it and expects the loader to report
    // it missing. The Shield object itself stays a child, so it is not found without the
    // reference.
    const Json bearer = {
        {"name", "Bearer"},
        {"components", Body({{"type", "EnemyShield"}, {"shield", "Shield"}, {"chargeSpeed", 12}})},
        {"children",
         Json::array({{{"name", "Shield"},
                       {"position", {0, 0, 0.8}},
                       {"components", Json::array({{{"type", "BoxCollider"}, {"trigger", true}},
                                                   {{"type", "Shield"}}})}}})}};
    // One child serves both references, muzzle and shootParticles. The frequency of 5 and the 4
    // bullets are the values a placement's settings are compared with later.
    const Json gunner = {
        {"name", "Gunner"},
        {"components", Body({{"type", "EnemyShooter"},
                             {"muzzle", "Muzzle"},
                             {"shootParticles", "Muzzle"},
                             {"deadMaterial", "Dead"},
                             {"shootFrequency", 5},
                             {"nbBulletsInPattern", 4}})},
        {"children", Json::array({{{"name", "Muzzle"},
                                   {"position", {0, 1, 0.5}},
                                   {"components", Json::array({{{"type", "ParticleSystem"}}})}}})}};
    // Each of the three fans has its own child, so each can hold a separate mesh. nbRays is left
    // out here, and the table row that needs a bad value adds the field.
    const Json marksman = {
        {"name", "Marksman"},
        {"components", Body({{"type", "EnemySniper"},
                             {"visionFan", "Vision"},
                             {"aimFan", "Aim"},
                             {"centreFan", "Centre"},
                             {"timeBeforeShooting", 2}})},
        {"children", Json::array({Runtime("Vision"), Runtime("Aim"), Runtime("Centre")})}};
    // Built without Body, so it has no enemy component. The table uses that to show that enemy
    // settings on its placement are refused.
    const Json mine = {
        {"name", "Mine"},
        {"components", Json::array({{{"type", "SphereCollider"}, {"trigger", true}},
                                    {{"type", "Bomb"}, {"explosion", "Boom"}}})},
        {"children",
         Json::array({{{"name", "Boom"},
                       {"components",
                        Json::array({{{"type", "Feedbacks"}, {"sequence", "fx/hurt.json"}}})}}})}};
    // No chunk places this prefab; it is there to be looked up by name, with its tag and one-shot
    // flag read back from a copy.
    const Json shot = {
        {"name", "Shot"},
        {"tag", "Bullet"},
        {"components",
         Json::array({{{"type", "SphereCollider"}, {"radius", 0.2}, {"trigger", true}},
                      {{"type", "TrailRenderer"}, {"time", 0.2}},
                      {{"type", "Bullet"}, {"oneShot", true}, {"trail", ""}}})}};
    // What Guard drops. The tag and the sphere are how the loot test recognises the copy.
    const Json coin = {
        {"name", "Coin"},
        {"tag", "Heal"},
        {"components", Json::array({{{"type", "SphereCollider"}, {"trigger", true}}})}};
    // The order is part of the fixture, since the table addresses prefabs by index. Renaming
    // number 6 to Mine, for example, makes it clash with number 4, and the error is expected at
    // the later of the two.
    return {{"materials", Json::array({{{"name", "Fan"}, {"color", {1, 0, 0, 0.3}}}})},
            {"prefabs", Json::array({guard, bearer, gunner, marksman, mine, shot, coin})}};
}

// Places a prefab at x -2 and the given z. The z should differ between placements of one kind,
// because CombatPrefabs::At finds a component by it.
Json Placed(const std::string& prefab, float z, Json settings = nullptr) {
    // The cast keeps decimals out of the name: z 30 gives "Gunner at 30", not "Gunner at
    // 30.000000". Two placements whose z differs only in the fraction would share a name.
    Json o = {{"name", prefab + " at " + std::to_string(static_cast<int>(z))},
              {"prefab", prefab},
              {"position", {-2, 0, z}}};
    // Without settings the key is left out altogether, not written as null.
    if (!settings.is_null())
        o["settings"] = std::move(settings);
    return o;
}

// The two Gunners are a pair: the one at 30 overrides two values and the one at 35 overrides none,
// so a test can tell an override from a change to the prefab itself.
Json LevelsFile() {
    const Json track = {
        {"name", "Track"},
        {"children", Json::array({{{"name", "Start"},
                                   {"components", Json::array({{{"type", "LevelStartTile"}}})}},
                                  Placed("Guard", 10),
                                  Placed("Bearer", 20),
                                  Placed("Gunner", 30, {{"shootFrequency", 2}, {"life", 5}}),
                                  Placed("Gunner", 35),
                                  Placed("Marksman", 40),
                                  Placed("Mine", 50),
                                  {{"name", "End"},
                                   {"position", {0, 0, 60}},
                                   {"components", Json::array({{{"type", "LevelEndTile"}}})}}})}};
    // The folder name is relative to the folder of levels.json, where WriteAll puts it.
    return {{"prefabs", "prefabs"},
            {"chunks", Json::array({track})},
            {"levels", Json::array({{{"type", "Fixed"}, {"chunks", {"Track"}}}})}};
}

// A valid sequence with the one field, duration, that a table row later leaves out.
constexpr const char* kSequence =
    R"({"name": "Hurt", "effects": [{"type": "flash", "duration": 0.2}]})";

/// The fixture's files in a fresh folder.
struct CombatFiles {
    // The members below are initialised before this body runs, so the first write already has the
    // complete, unbroken JSON.
    CombatFiles() { WriteAll(); }
    // Overwrites all three files from the current JSON. A test that edits prefabs, levels or
    // sequence has to call this again before loading, or the loader still reads the earlier text.
    void WriteAll() {
        Write(dir / "prefabs" / "combat.json", prefabs.dump());
        // Lies inside the prefab folder, since the prefabs name it as "fx/hurt.json" relative to
        // that folder. Both Guard and Mine refer to it.
        Write(dir / "prefabs" / "fx" / "hurt.json", sequence);
        Write(dir / "levels.json", levels.dump());
    }
    std::filesystem::path LevelsPath() const { return dir / "levels.json"; }

    testsupport::TempDir dir;
    Json prefabs = PrefabFile();
    Json levels = LevelsFile();
    std::string sequence = kSequence;
};

// T may be a base class: asking for EnemyBehavior collects enemies of all kinds, which the
// shipped-level tests rely on.
template <typename T>
std::vector<T*> Below(engine::GameObject& root) {
    return root.GetComponentsInChildren<T>(true);
}

// --- building what the files describe --------------------------------------------------------

class CombatPrefabs : public ::testing::Test {
protected:
    // Loads the fixture, builds the only chunk of its only level and runs one step, so the tests
    // look at components that have been through an update and not just been created.
    void SetUp() override {
        world.BuildGameScene();
        set = loader.LoadLevelDataSet(files.LevelsPath());
        const LevelChunkTemplatePtr& chunk = set->LevelData().front()->FixedChunks().front();
        track = &world.GetScene().Instantiate(chunk->Prefab());
        world.Step();
    }

    // Returns the first T within 0.01 of the given world z. A missing component throws, so the
    // test stops with a message naming the z and does not go on with a null pointer.
    template <typename T>
    T& At(float z) {
        for (T* c : Below<T>(*track)) {
            if (std::abs(c->GetTransform().Position().z - z) < 0.01f)
                return *c;
        }
        throw std::runtime_error("nothing of that kind at z " + std::to_string(z));
    }

    gametest::GameTestWorld world;
    CombatFiles files;
    LevelContentLoader loader;
    std::shared_ptr<const LevelDataSet> set;
    // Points to an object in the world's scene, set by SetUp; the fixture does not delete it.
    engine::GameObject* track = nullptr;
};

TEST_F(CombatPrefabs, APlacementTakesItsOwnPlaceAndSettingsAndKeepsThePrefabsOthers) {
    // Both come from the same Gunner prefab, so any difference between them is due to the
    // placement's settings.
    auto& overridden = At<EnemyShooter>(30.0f);
    auto& plain = At<EnemyShooter>(35.0f);
    EXPECT_EQ(overridden.GetTransform().Position(), glm::vec3(-2.0f, 0.0f, 30.0f));
    EXPECT_EQ(overridden.GetGameObject().Name(), "Gunner at 30");
    EXPECT_FLOAT_EQ(overridden.GetBurstSettings().ShootFrequency, 2.0f);
    // The field is called life in the file. The second check shows that the enemy also starts with
    // the overridden value, not only that its settings hold it.
    EXPECT_EQ(overridden.GetSettings().EnemyLife, 5);
    EXPECT_EQ(overridden.CurrentLife(), 5);
    // What the placement did not name stays as the prefab has it; the other copy is untouched.
    EXPECT_EQ(overridden.GetBurstSettings().NbBulletsInPattern, 4);
    EXPECT_FLOAT_EQ(plain.GetBurstSettings().ShootFrequency, 5.0f);
    // The prefab gives no life, so 3 is the default of the settings; the 5 given to the other copy
    // must not reach it.
    EXPECT_EQ(plain.GetSettings().EnemyLife, 3);
}

TEST_F(CombatPrefabs, EveryKindIsBuiltWithItsReferencesBound) {
    auto& guard = At<EnemyPatroller>(10.0f);
    EXPECT_TRUE(guard.IsAlive());
    // The ray count is the field of view times the resolution: 80 * 0.25 = 20.
    EXPECT_EQ(guard.NbRays(), 20);
    ASSERT_NE(guard.VisionMesh(), nullptr);
    // Compares pointers, so the cone must draw the very mesh that the patroller fills, not one
    // that merely looks the same.
    EXPECT_EQ(guard.GetTransform()
                  .Find("Cone")
                  ->GetGameObject()
                  .GetComponent<engine::MeshFilter>()
                  ->GetMesh()
                  .get(),
              guard.VisionMesh());
    auto* range =
        guard.GetTransform().Find("KillRange")->GetGameObject().GetComponent<EnemyKillRange>();
    ASSERT_NE(range, nullptr);
    // The prefab names only the link from guard to range; the link back from the range to its
    // enemy has to be bound as well.
    EXPECT_EQ(range->Enemy(), &guard);
    auto* bar = guard.GetTransform().Find("Bar")->GetGameObject().GetComponent<HealthBar>();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->BarFill(), nullptr);
    // "fill" and "follow" both point to an Image, so the names are checked to catch the two being
    // swapped.
    EXPECT_EQ(bar->BarFill()->GetGameObject().Name(), "Fill");
    EXPECT_EQ(bar->BarFillProgress()->GetGameObject().Name(), "Follow");

    auto& bearer = At<EnemyShield>(20.0f);
    auto* shield = bearer.GetTransform().Find("Shield")->GetGameObject().GetComponent<Shield>();
    ASSERT_NE(shield, nullptr);
    // As with the kill range, the file names the shield from the bearer, and the shield must know
    // its bearer in return.
    EXPECT_EQ(shield->Enemy(), &bearer);

    auto& marksman = At<EnemySniper>(40.0f);
    // The fan name is printed on failure, as the three checks look alike. Each fan needs a mesh of
    // its own object after the one step in SetUp.
    for (const char* fan : {"Vision", "Aim", "Centre"}) {
        EXPECT_NE(marksman.GetTransform()
                      .Find(fan)
                      ->GetGameObject()
                      .GetComponent<engine::MeshFilter>()
                      ->GetMesh(),
                  nullptr)
            << fan;
    }
    EXPECT_FLOAT_EQ(marksman.GetSnipeSettings().TimeBeforeShooting, 2.0f);
    // The track places a single Mine, so one Bomb is expected, neither lost nor built twice.
    EXPECT_EQ(Below<Bomb>(*track).size(), 1u);
}

TEST_F(CombatPrefabs, AnEnemyWithLootDropsACopyOfTheNamedPrefab) {
    auto& guard = At<EnemyPatroller>(10.0f);
    // The file has no flag for this; Guard only names a prefab under loot, and that alone must
    // turn HasLoot on.
    EXPECT_TRUE(guard.GetSettings().HasLoot);
    guard.Die(false);
    ASSERT_NE(guard.DroppedLoot(), nullptr);
    // Tag and collider together identify the drop as a copy of Coin.
    EXPECT_EQ(guard.DroppedLoot()->Tag(), "Heal");
    EXPECT_NE(guard.DroppedLoot()->GetComponent<engine::SphereCollider>(), nullptr);
    // Enemies without loot drop nothing.
    auto& gunner = At<EnemyShooter>(35.0f);
    EXPECT_FALSE(gunner.GetSettings().HasLoot);
    gunner.Die(false);
    EXPECT_EQ(gunner.DroppedLoot(), nullptr);
}

TEST_F(CombatPrefabs, ALibraryPrefabIsFoundByNameWithItsAuthoredData) {
    // Loading the level data is what fills the library, and a prefab is available from it even
    // when no chunk places it.
    const std::optional<engine::Prefab> shot = loader.FindPrefab("Shot");
    ASSERT_TRUE(shot.has_value());
    EXPECT_FALSE(loader.FindPrefab("Nothing").has_value());
    engine::GameObject& copy = world.GetScene().Instantiate(*shot);
    auto* bullet = copy.GetComponent<Bullet>();
    ASSERT_NE(bullet, nullptr);
    EXPECT_TRUE(bullet->IsOneShotBullet());
    EXPECT_EQ(copy.Tag(), "Bullet");
    // ElementsAre also checks the order: names are expected alphabetically, while the file lists
    // Guard first and Coin last.
    EXPECT_THAT(loader.PrefabNames(), ::testing::ElementsAre("Bearer", "Coin", "Guard", "Gunner",
                                                             "Marksman", "Mine", "Shot"));
}

// --- bad files --------------------------------------------------------------------------------

struct BadCombatFile {
    // Becomes part of the test's name, so googletest requires it to be unique in the table and
    // made of letters, digits and underscores.
    const char* Name;
    // Edits the JSON in memory only; the test writes the files afterwards.
    std::function<void(CombatFiles&)> Break;
    const char* File;  ///< relative to the fixture folder
    // The path of the offending field inside that file, compared in full.
    const char* Place;
    // Only a part of the message is given, so the wording around it may change without breaking
    // the table.
    const char* Problem;
};

// googletest finds this overload by the parameter's type and prints the case by name, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const BadCombatFile& c, std::ostream* os) {
    *os << c.Name;
}

// Indices into the fixture: prefabs[0] Guard, [1] Bearer, [2] Gunner, [3] Marksman, [4] Mine,
// [5] Shot, [6] Coin; every enemy's own component is components[3]; the track's children are
// Start, Guard, Bearer, Gunner (with settings), Gunner, Marksman, Mine, End.
Json& EnemyOf(CombatFiles& f, int prefab) {
    // Holds for prefabs 0 to 3, which are built with Body. The other three have fewer components,
    // and operator[] past the end of a JSON array fills it with nulls instead of failing. On the
    // returned object, assigning to an absent key adds it.
    return f.prefabs["prefabs"][prefab]["components"][3];
}
// Counts Start as child 0, so the first placement, Guard, is child 1. Writing to ["settings"]
// changes the existing object for child 3 and creates one for child 6.
Json& Placement(CombatFiles& f, int child) {
    return f.levels["chunks"][0]["children"][child];
}

class BadCombatFiles : public ::testing::TestWithParam<BadCombatFile> {};

TEST_P(BadCombatFiles, AreReportedWithFilePlaceAndProblem) {
    CombatFiles files;
    {
        // Loads the files before they are broken, so that a later error can only come from the
        // row's change. The loader lives in its own block; the one checked below starts empty.
        LevelContentLoader loader;
        ASSERT_NO_THROW(loader.LoadLevelDataSet(files.LevelsPath())) << "the unbroken files load";
    }
    GetParam().Break(files);
    files.WriteAll();
    LevelContentLoader loader;
    try {
        // Only ContentError is caught. An exception of another type escapes the test body and is
        // reported as a failure.
        loader.LoadLevelDataSet(files.LevelsPath());
        FAIL() << "the broken files were accepted";
    } catch (const ContentError& e) {
        // The path is made relative to the temporary folder, whose location varies, and given
        // forward slashes so that it matches the table on every platform.
        EXPECT_EQ(
            std::filesystem::path(e.File()).lexically_relative(files.dir.Path()).generic_string(),
            GetParam().File)
            << e.what();
        EXPECT_EQ(e.Place(), GetParam().Place) << e.what();
        EXPECT_THAT(e.Problem(), ::testing::HasSubstr(GetParam().Problem)) << e.what();
    }
    // Nothing of the refused library is kept.
    EXPECT_TRUE(loader.PrefabNames().empty());
}

constexpr const char* kPrefabs = "prefabs/combat.json";
constexpr const char* kLevels = "levels.json";

// Most rows change one field and expect the error at that field, but a limit on a derived value
// may be reported elsewhere. A field of view of 5 with the prefab's resolution of 0.25 gives 5 *
// 0.25 = 1.25 rays, below 2, and the error is placed at the resolution.
INSTANTIATE_TEST_SUITE_P(
    Table, BadCombatFiles,
    ::testing::Values(
        BadCombatFile{"UnknownEnemyKind",
                      [](CombatFiles& f) { EnemyOf(f, 0)["type"] = "EnemyGhost"; }, kPrefabs,
                      "prefabs[0].components[3].type", "unknown component type"},
        BadCombatFile{"UnknownPrefab", [](CombatFiles& f) { Placement(f, 1)["prefab"] = "Ghost"; },
                      kLevels, "chunks[0].children[1].prefab", "unknown prefab"},
        BadCombatFile{"MissingLoot", [](CombatFiles& f) { EnemyOf(f, 0)["loot"] = "Treasure"; },
                      kPrefabs, "prefabs[0].components[3].loot", "unknown prefab"},
        BadCombatFile{"LootThatContainsItself",
                      [](CombatFiles& f) { EnemyOf(f, 0)["loot"] = "Guard"; }, kPrefabs,
                      "prefabs[0].components[3].loot", "contains itself"},
        BadCombatFile{"PrefabNameUsedTwice",
                      [](CombatFiles& f) { f.prefabs["prefabs"][6]["name"] = "Mine"; }, kPrefabs,
                      "prefabs[6].name", "used twice"},
        BadCombatFile{"NoPrefabFolder", [](CombatFiles& f) { f.levels["prefabs"] = "elsewhere"; },
                      kLevels, "prefabs", "no such prefab folder"},
        BadCombatFile{"NegativeChargeSpeed",
                      [](CombatFiles& f) { EnemyOf(f, 1)["chargeSpeed"] = -3; }, kPrefabs,
                      "prefabs[1].components[3].chargeSpeed", "must not be negative"},
        BadCombatFile{"NegativePatrolSpeed",
                      [](CombatFiles& f) { EnemyOf(f, 0)["patrolSpeed"] = -2; }, kPrefabs,
                      "prefabs[0].components[3].patrolSpeed", "must be positive"},
        BadCombatFile{"FewerThanTwoVisionRays",
                      [](CombatFiles& f) { EnemyOf(f, 0)["fieldOfView"] = 5; }, kPrefabs,
                      "prefabs[0].components[3].visualizationMeshResolution", "at least 2"},
        BadCombatFile{"WalkingWithoutAUnitDirection",
                      [](CombatFiles& f) {
                          // Set together with the direction, because the row is about an enemy
                          // that walks. The direction (0, 0, 3) lies straight along z, so only its
                          // length of 3 is wrong.
                          EnemyOf(f, 0)["stayStill"] = false;
                          EnemyOf(f, 0)["movementDirection"] = {0, 0, 3};
                      },
                      kPrefabs, "prefabs[0].components[3].movementDirection", "unit vector"},
        BadCombatFile{"FewerThanTwoFanRays", [](CombatFiles& f) { EnemyOf(f, 3)["nbRays"] = 1; },
                      kPrefabs, "prefabs[3].components[3].nbRays", "2 or more"},
        BadCombatFile{"NoAimingTime",
                      [](CombatFiles& f) { EnemyOf(f, 3)["timeBeforeShooting"] = 0; }, kPrefabs,
                      "prefabs[3].components[3].timeBeforeShooting", "must be positive"},
        BadCombatFile{"NoShootFrequency",
                      [](CombatFiles& f) { EnemyOf(f, 2)["shootFrequency"] = 0; }, kPrefabs,
                      "prefabs[2].components[3].shootFrequency", "must be positive"},
        BadCombatFile{"NoShotsPerBurst",
                      [](CombatFiles& f) { EnemyOf(f, 2)["nbBulletsInPattern"] = 0; }, kPrefabs,
                      "prefabs[2].components[3].nbBulletsInPattern", "1 or more"},
        BadCombatFile{"ABadOverride",
                      [](CombatFiles& f) { Placement(f, 3)["settings"]["shootFrequency"] = -1; },
                      kLevels, "chunks[0].children[3].settings.shootFrequency", "must be positive"},
        BadCombatFile{"AnOverrideOfAnotherKind",
                      [](CombatFiles& f) { Placement(f, 3)["settings"]["chargeSpeed"] = 10; },
                      kLevels, "chunks[0].children[3].settings.chargeSpeed", "unknown field"},
        BadCombatFile{"AnOverrideOfAReference",
                      [](CombatFiles& f) { Placement(f, 3)["settings"]["muzzle"] = "Muzzle"; },
                      kLevels, "chunks[0].children[3].settings.muzzle", "unknown field"},
        BadCombatFile{"SettingsForAHazard",
                      [](CombatFiles& f) {
                          // Child 6 is the Mine. The field itself is a good one, as a Gunner
                          // placement uses it, so the error is expected at settings as a whole and
                          // not at life.
                          Placement(f, 6)["settings"] = {{"life", 2}};
                      },
                      kLevels, "chunks[0].children[6].settings", "no enemy"},
        BadCombatFile{"AReferenceToNothing",
                      [](CombatFiles& f) { EnemyOf(f, 0)["killRange"] = "Elsewhere"; }, kPrefabs,
                      "prefabs[0].components[3].killRange", "no such object below"},
        BadCombatFile{"AReferenceToTheWrongComponent",
                      [](CombatFiles& f) { EnemyOf(f, 0)["killRange"] = "Cone"; }, kPrefabs,
                      "prefabs[0].components[3].killRange", "has no EnemyKillRange"},
        BadCombatFile{"AShieldBearerWithoutItsShield",
                      [](CombatFiles& f) { EnemyOf(f, 1).erase("shield"); }, kPrefabs,
                      "prefabs[1].components[3].shield", "missing"},
        BadCombatFile{
            "AKillRangeWithoutASphere",
            [](CombatFiles& f) { f.prefabs["prefabs"][0]["children"][0]["components"].erase(0); },
            kPrefabs, "prefabs[0].children[0].components[0]", "needs a SphereCollider"},
        BadCombatFile{"AMissingFeedbackFile",
                      [](CombatFiles& f) {
                          // A file that does not exist is reported where the prefab names it. A
                          // file that exists but has bad content is reported in that file, as the
                          // last row shows.
                          f.prefabs["prefabs"][4]["children"][0]["components"][0]["sequence"] =
                              "fx/boom.json";
                      },
                      kPrefabs, "prefabs[4].children[0].components[0].sequence",
                      "no such feedback sequence file"},
        BadCombatFile{
            "AnAbsoluteFeedbackFile",
            [](CombatFiles& f) {
                // This path exists on Unix systems, so the refusal has to come from its being
                // absolute and not from a missing file.
                f.prefabs["prefabs"][4]["children"][0]["components"][0]["sequence"] = "/dev/null";
            },
            kPrefabs, "prefabs[4].children[0].components[0].sequence", "must be relative"},
        BadCombatFile{"ABadFeedbackFile",
                      [](CombatFiles& f) {
                          // The same sequence without its duration. The prefab files stay
                          // unbroken, so the expected file is the sequence and the place is
                          // counted from its own root.
                          f.sequence = R"({"name": "Hurt", "effects": [{"type": "flash"}]})";
                      },
                      "prefabs/fx/hurt.json", "effects[0].duration", "missing"}),
    [](const ::testing::TestParamInfo<BadCombatFile>& info) {
        return std::string(info.param.Name);
    });

// --- the shipped content ----------------------------------------------------------------------

std::filesystem::path ShippedLevelsFile() {
    return testsupport::SourcePath("assets/levels/levels.json");
}

/// What one fixed level or chunk holds, from a built copy.
struct Census {
    // Enemy keys come from ToString of the kind, the others are written out by the counting code.
    // A kind that does not occur has no entry.
    std::map<std::string, int> Kinds;  ///< "patroller", ..., "bomb", "heal", "rifle"
    // Points into the built copy, so a Census is usable only while that copy is in the scene.
    std::vector<EnemyBehavior*> Enemies;
    std::vector<engine::GameObject*> Bombs;

    // Pickups do not count: two patrollers, one bomb and three heals make 3 threats.
    int Threats() const { return static_cast<int>(Enemies.size() + Bombs.size()); }
};

// Goes by tags and visits the given object and all its descendants, so a pickup nested inside
// another object is counted too. The "Pickup" tag is counted under the key "rifle".
void CountPickups(const engine::Transform& t, Census& c) {
    if (t.GetGameObject().CompareTag("Heal"))
        ++c.Kinds["heal"];
    if (t.GetGameObject().CompareTag("Pickup"))
        ++c.Kinds["rifle"];
    for (const engine::Transform* child : t.Children())
        CountPickups(*child, c);
}

class ShippedCombat : public ::testing::Test {
protected:
    void SetUp() override { world.BuildGameScene(); }

    // Builds a copy of the chunk and counts what it holds. The copy is also added to copies, where
    // some tests fetch it with copies.back() to look at its colliders. These tests do not step the
    // world, so the objects stay where the files put them.
    Census Take(const LevelChunkTemplatePtr& chunk) {
        engine::GameObject& copy = world.GetScene().Instantiate(chunk->Prefab());
        copies.push_back(&copy);
        Census c;
        // Collected through the base class, so the kinds need not be listed here; tests that need
        // the concrete type cast it.
        for (EnemyBehavior* e : Below<EnemyBehavior>(copy)) {
            c.Enemies.push_back(e);
            ++c.Kinds[ToString(e->Kind())];
        }
        for (Bomb* b : Below<Bomb>(copy)) {
            c.Bombs.push_back(&b->GetGameObject());
            ++c.Kinds["bomb"];
        }
        CountPickups(copy.GetTransform(), c);
        return c;
    }

    // Takes the first chunk of each Fixed level and skips other level types. The order of the
    // level data is kept, which lets a test treat front() as the first level and back() as the
    // last.
    std::vector<Census> FixedLevels() {
        std::vector<Census> out;
        for (const auto& entry : set->LevelData()) {
            if (entry->LevelType() == LevelType::Fixed)
                out.push_back(Take(entry->FixedChunks().front()));
        }
        return out;
    }

    gametest::GameTestWorld world;
    LevelContentLoader loader;
    // The initialiser uses loader, so it must stay declared after it; members are initialised in
    // the order of their declaration.
    std::shared_ptr<const LevelDataSet> set = loader.LoadLevelDataSet(ShippedLevelsFile());
    // One entry for each call of Take, newest last.
    std::vector<engine::GameObject*> copies;
    /// The lanes and the wall stop distance the game plays with.
    const TweakableData tuning =
        TweakableData::LoadFile(testsupport::SourcePath("assets/tuning.json"));
};

TEST_F(ShippedCombat, EveryEnemyKindHazardAndPickupAppearsInAtLeastTwoFixedLevels) {
    std::map<std::string, int> levelsWith;
    const std::vector<Census> levels = FixedLevels();
    for (const Census& c : levels) {
        // Counts levels, not objects: a level with three bombs adds 1 to "bomb".
        for (const auto& [kind, count] : c.Kinds)
            levelsWith[kind] += count > 0 ? 1 : 0;
    }
    for (const char* kind : {"patroller", "shield", "shooter", "sniper", "bomb", "heal", "rifle"}) {
        // operator[] yields 0 for a kind that was not met, so an absent kind fails here like a
        // rare one.
        EXPECT_GE(levelsWith[kind], 2) << kind;
    }
    // The first level teaches running behind walls alone; the last level is the hardest.
    ASSERT_GE(levels.size(), 7u);
    EXPECT_EQ(levels.front().Threats(), 0);
    for (const Census& c : levels)
        EXPECT_LE(c.Threats(), levels.back().Threats());
}

TEST_F(ShippedCombat, TheRandomChunksHoldEnemiesOnlyAboveTheEasiestDifficulty) {
    ASSERT_NE(set->LevelChunkSet(), nullptr);
    // Collects the difficulties at which at least one chunk has a threat. A harder chunk without
    // threats is allowed as long as another of the same difficulty has some.
    std::set<int> difficultiesWithThreats;
    for (const LevelChunkTemplatePtr& chunk : set->LevelChunkSet()->LevelChunks()) {
        const Census c = Take(chunk);
        if (chunk->Difficulty() == 0)
            EXPECT_EQ(c.Threats(), 0) << chunk->Name();
        else if (c.Threats() > 0)
            difficultiesWithThreats.insert(chunk->Difficulty());
    }
    // An exact match: both 1 and 2 must occur, and a chunk with threats at any other difficulty
    // fails the test.
    EXPECT_THAT(difficultiesWithThreats, ::testing::ElementsAre(1, 2));
}

// A character in cover (the right lane) can always wait: no enemy of the open lane reaches it
// there, and the only enemies that can kill it anywhere are those it can see coming.
TEST_F(ShippedCombat, EnemiesStandInTheOpenLaneWhereCoverKeepsTheCharacterSafe) {
    const float left = tuning.PlayerLeftPos();
    // The sideways distance between the lanes, used below as the shortest way from an enemy in the
    // left lane to the centre of the right lane.
    const float laneGap = tuning.PlayerRightPos() - left;
    const float characterHalfWidth = 0.45f;
    std::vector<Census> all = FixedLevels();
    // The random chunks are held to the same rules as the fixed levels, as they are played with
    // the same lanes.
    for (const LevelChunkTemplatePtr& chunk : set->LevelChunkSet()->LevelChunks())
        all.push_back(Take(chunk));
    int checked = 0;
    for (const Census& c : all) {
        for (EnemyBehavior* e : c.Enemies) {
            SCOPED_TRACE(e->GetGameObject().Name());
            ++checked;
            EXPECT_NEAR(e->GetTransform().Position().x, left, 0.01f);
            if (auto* p = dynamic_cast<EnemyPatroller*>(e)) {
                // Its vision rays end before the near side of a character in the right lane.
                EXPECT_LT(p->GetPatrolSettings().DetectionDistance, laneGap - characterHalfWidth);
                if (!p->GetPatrolSettings().StayStill) {
                    // A walking patroller must move along the track, in either direction; any
                    // sideways part would bring it nearer to the right lane.
                    EXPECT_NEAR(std::abs(p->GetPatrolSettings().MovementDirection.z), 1.0f, 1e-3f);
                }
            } else if (auto* s = dynamic_cast<EnemySniper*>(e)) {
                // Standing still and looking down the open lane, it cannot see the right lane
                // within its detection distance.
                EXPECT_FALSE(s->GetSnipeSettings().IsRotating);
                // The angle off the sniper's forward axis at which the right lane comes closest to
                // its view, found at the far end of its range; nearer points of the lane lie at
                // wider angles. With a gap of 4 and a range of 20 it is atan(0.2), about 11.3
                // degrees, so the whole field of view must stay under about 22.6.
                const float nearest = std::atan2(laneGap, s->GetSettings().PlayerDetectionDistance);
                EXPECT_GT(glm::degrees(nearest), s->GetSnipeSettings().FieldOfView / 2.0f);
                // The angle above assumes a view straight down the lane, so the facing has to be
                // checked with it.
                EXPECT_NEAR(e->GetTransform().Forward().z, -1.0f, 1e-3f);
            } else if (dynamic_cast<EnemyShield*>(e) != nullptr) {
                // It charges down the open lane, towards the character.
                EXPECT_NEAR(e->GetTransform().Forward().z, -1.0f, 1e-3f);
            }
        }
        // Bombs lie in a lane, where the character can step round them.
        for (engine::GameObject* b : c.Bombs) {
            const float x = b->GetTransform().Position().x;
            // Either lane will do, but not a place between them, where a bomb would narrow both.
            EXPECT_TRUE(std::abs(x - left) < 0.01f || std::abs(x - tuning.PlayerRightPos()) < 0.01f)
                << b->Name();
        }
    }
    // Keeps the test from passing when no enemy was found and the loop checked nothing.
    EXPECT_GT(checked, 0);
}

// A shield bearer that cannot notice a character waiting in cover would wait for it to step out
// in front of it; each one stands close enough to the wall before it to charge past it there.
TEST_F(ShippedCombat, EveryShieldBearerChargesWhileTheCharacterWaitsBehindTheWallBeforeIt) {
    int checked = 0;
    for (const auto& entry : set->LevelData()) {
        if (entry->LevelType() != LevelType::Fixed)
            continue;
        // Take must come before copies.back() is read, so that the walls belong to the same copy
        // as the enemies.
        const Census c = Take(entry->FixedChunks().front());
        std::vector<float> walls;
        for (auto* box : Below<engine::BoxCollider>(*copies.back())) {
            if (box->GetGameObject().CompareTag("Wall"))
                walls.push_back(box->GetTransform().Position().z);
        }
        for (EnemyBehavior* e : c.Enemies) {
            if (dynamic_cast<EnemyShield*>(e) == nullptr)
                continue;
            SCOPED_TRACE(e->GetGameObject().Name());
            ++checked;
            const glm::vec3 at = e->GetTransform().Position();
            // Stands for "no wall found"; the assertion after the loop relies on real walls lying
            // far above this value.
            float before = -1.0e9f;
            for (float z : walls) {
                // Keeps the nearest wall that the character reaches before the bearer: with walls
                // at 10, 25 and 40 and a bearer at 30, the result is 25.
                if (z < at.z)
                    before = std::max(before, z);
            }
            ASSERT_GT(before, -1.0e9f) << "no wall before the bearer";
            // The character stops a stop distance short of the wall's near face.
            const glm::vec3 waiting{tuning.PlayerRightPos(), 0.0f,
                                    before - 0.25f - tuning.WallStopDistance()};
            // The distance includes the step across the lanes. With a wall at 25, a stop distance
            // of 1 and lanes 4 apart, the character waits at z 25 - 0.25 - 1 = 23.75; a bearer at
            // z 30 is then about 7.4 away, which must be within its detection distance.
            EXPECT_LE(glm::length(at - waiting), e->GetSettings().PlayerDetectionDistance);
        }
    }
    EXPECT_GT(checked, 0);
}

TEST_F(ShippedCombat, EveryCoverWallCarriesTheWallMarker) {
    // A copy of the list, because the fixed levels' chunks are added to it.
    std::vector<LevelChunkTemplatePtr> chunks = set->LevelChunkSet()->LevelChunks();
    for (const auto& entry : set->LevelData()) {
        if (entry->LevelType() == LevelType::Fixed)
            chunks.push_back(entry->FixedChunks().front());
    }
    int walls = 0;
    for (const LevelChunkTemplatePtr& chunk : chunks) {
        // Called for the copy it builds; the Census is not needed here.
        Take(chunk);
        for (auto* box : Below<engine::BoxCollider>(*copies.back())) {
            if (!box->GetGameObject().CompareTag("Wall"))
                continue;
            ++walls;
            // The tag and the Wall component are set separately in the content, so one can be
            // present without the other. The shield bearer test finds walls by tag alone.
            EXPECT_NE(box->GetGameObject().GetComponent<Wall>(), nullptr)
                << chunk->Name() << ": " << box->GetGameObject().Name();
        }
    }
    EXPECT_GT(walls, 0);
}

TEST(ShippedPrefabs, TheBulletTemplatesCarryTheirTagsTrailsAndOneShotFlag) {
    gametest::GameTestWorld world;
    world.BuildGameScene();
    LevelContentLoader loader;
    loader.LoadLevelDataSet(ShippedLevelsFile());
    struct Expected {
        const char* Name;
        const char* Tag;
        bool OneShot;
    };
    // Only the sniper's bullet is expected to be one-shot. The tag separates the player's bullets
    // from those of the enemies.
    for (const Expected& e :
         {Expected{"EnemyBullet", "Bullet", false}, Expected{"PlayerBullet", "BulletPlayer", false},
          Expected{"SniperBullet", "Bullet", true}}) {
        SCOPED_TRACE(e.Name);
        const std::optional<engine::Prefab> prefab = loader.FindPrefab(e.Name);
        ASSERT_TRUE(prefab.has_value());
        engine::GameObject& copy = world.GetScene().Instantiate(*prefab);
        EXPECT_EQ(copy.Tag(), e.Tag);
        auto* bullet = copy.GetComponent<Bullet>();
        ASSERT_NE(bullet, nullptr);
        EXPECT_EQ(bullet->IsOneShotBullet(), e.OneShot);
        auto* sphere = copy.GetComponent<engine::SphereCollider>();
        ASSERT_NE(sphere, nullptr);
        EXPECT_TRUE(sphere->IsTrigger());
        // The trail is bound: a launch clears it. (The copy goes before its flight could end.)
        auto* trail = copy.GetComponent<engine::TrailRenderer>();
        ASSERT_NE(trail, nullptr);
        // Read before the launch, so the check does not depend on whether the trail was cleared
        // while the copy was built.
        const int cleared = trail->ClearCount();
        // The pool comes from the scene that BuildGameScene sets up, so the world must be built
        // even though no level is played.
        bullet->LaunchBullet(10.0f, 1000.0f, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f},
                             world.bulletPools->EnemyBulletPool(), copy.GetTransform());
        EXPECT_EQ(trail->ClearCount(), cleared + 1);
        world.GetScene().Destroy(copy);
    }
}

// The shipped pickups and bombs, placed in the open lane ahead of a running character, act on
// it through its contacts: the rifle arms it, a heal gives a life back, a bomb kills it.
class ShippedPickups : public ::testing::Test {
protected:
    void SetUp() override {
        world.BuildGameScene();
        loader.LoadLevelDataSet(ShippedLevelsFile());
        // Lets the scene run briefly before a test reads the character's position to place
        // something ahead of it.
        world.StepFrames(2, gametest::GameTestWorld::Dt);
    }

    // Measures from where the character is at the time of the call, so place the object before
    // making it run. The prefab must exist in the shipped library, as the lookup is dereferenced
    // directly.
    engine::GameObject& PlaceAhead(const std::string& prefab, float ahead) {
        const glm::vec3 at{world.tuning->PlayerLeftPos(), 0.0f,
                           world.character->GetTransform().Position().z + ahead};
        // The identity rotation, with w first in glm's constructor: the object faces along +z, the
        // way the character runs.
        return world.GetScene().Instantiate(*loader.FindPrefab(prefab), at,
                                            glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }

    gametest::GameTestWorld world;
    LevelContentLoader loader;
};

TEST_F(ShippedPickups, TheRifleArmsTheCharacterThatRunsThroughIt) {
    PlaceAhead("Rifle", 3.0f);
    // Shows that the character starts unarmed, so that the rifle found later must come from the
    // pickup.
    ASSERT_EQ(world.equipment->CurrentEquipment(), Equipment::None);
    world.HoldFor(90);
    EXPECT_EQ(world.equipment->CurrentEquipment(), Equipment::Riffle);
}

TEST_F(ShippedPickups, AHealGivesALifeBackAndIsTaken) {
    // Starts from a single life, so that one more gives exactly 2.
    world.player->SetLife(1);
    engine::GameObject& heal = PlaceAhead("Heal", 3.0f);
    // The pickup is destroyed when taken, after which the plain reference must not be used. The
    // Ref reports this by returning null.
    const engine::Ref<engine::GameObject> healRef(heal);
    world.HoldFor(90);
    EXPECT_EQ(world.player->LifeCurrent(), 2);
    EXPECT_EQ(healRef.Get(), nullptr);
}

TEST_F(ShippedPickups, TheDashAtAShippedEnemyEndsOnTheGround) {
    // A sniper facing away down the track: the character runs into its kill range from behind.
    engine::GameObject& sniper = PlaceAhead("Sniper", 4.0f);
    EnemyBehavior* enemy = sniper.GetComponent<EnemyBehavior>();
    ASSERT_NE(enemy, nullptr);
    // Holds the input again at every check so that the character keeps running, and gives up after
    // the limit if the sniper is still alive.
    ASSERT_TRUE(world.StepUntil(
        [&] {
            world.Hold({100.0f, 100.0f});
            return !enemy->IsAlive();
        },
        3.0f));
    // Confirms that the dash killed the sniper and not some other cause of death.
    EXPECT_TRUE(enemy->DiedSlammed());
    // Gives the dash time to end before the resting height is read.
    world.HoldFor(8);
    EXPECT_FALSE(world.player->IsAttacking());
    // The dash went to the kill range's own place, the enemy's feet, not its centre.
    EXPECT_EQ(world.character->GetTransform().Position().y, 0.0f);
    EXPECT_TRUE(GameManager::IsGamePlaying());
}

TEST_F(ShippedPickups, ABombKillsTheCharacterThatRunsIntoIt) {
    PlaceAhead("Bomb", 3.0f);
    world.HoldFor(90);
    EXPECT_FALSE(GameManager::IsGamePlaying());
    // Names the cause, so a run that ended for another reason does not pass.
    EXPECT_EQ(world.player->LastHarm(), HarmSource::Bomb);
}

}  // namespace
