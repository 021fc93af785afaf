/*
 * Checks how a level number picks one of the manager's children and what loading that level
 * changes: the active child, the colour of a shared material, the current index and the loaded
 * event. A fixture builds a small world with a two-entry preset, and each test adds the children
 * it needs, calls Init and then loads levels. Refused levels and children are covered too, along
 * with a manager that has no preset and the scenery that follows the player in steps.
 */
#include "ambiance/AmbianceManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ambiance/Ambiance.h"
#include "ambiance/AmbianceScenery.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/MaterialTable.h"
#include "support/TestWorld.h"
#include "template/AmbientPreset.h"
#include "template/RuntimeAmbient.h"

namespace {

using KOZ::PrototypeTemplate::AmbientPreset;
using KOZ::PrototypeTemplate::RuntimeAmbient;

TEST(AmbianceIndex, GroupsLevelsAndWrapsOverTheAmbiances) {
    struct Case {
        int Level, N, C, Index;
    };
    // Each row is level, N, C and the expected index. For {12, 3, 4, 0}, 12 / 3 = 4 and 4 mod 4 =
    // 0. With N at 0 the index is 0 whatever the level, and with C at 0 there is no wrap, so {7,
    // 3, 0, 2} keeps 7 / 3 = 2.
    const Case cases[] = {
        {0, 3, 2, 0}, {2, 3, 2, 0},   {3, 3, 2, 1},  {7, 3, 2, 0},  {9, 3, 2, 1}, {0, 0, 2, 0},
        {5, 0, 2, 0}, {100, 0, 4, 0}, {12, 3, 4, 0}, {11, 3, 4, 3}, {7, 3, 0, 2}, {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AmbianceManager::AmbianceIndex(c.Level, c.N, c.C), c.Index)
            << "level " << c.Level << ", n " << c.N << ", c " << c.C;
    }
}

/// A manager with one child per tag and a preset of "Day" and "Night" recolouring "Ground".
class AmbianceManagerTest : public ::testing::Test {
protected:
    AmbianceManagerTest() {
        preset->Materials = {ground};
        for (const auto& [tag, colour] :
             {std::pair{"Day", glm::vec4(1.0f)}, std::pair{"Night", glm::vec4(0.1f)}}) {
            // The colour has to be set before AddAmbient, which records the material as it is at
            // that moment; nothing else hands the colour to the preset.
            ground->SetColor(colour);
            preset->AddAmbient().Tag = tag;
        }
        // Neither Day's 1.0 nor Night's 0.1, so a test can tell when no preset entry has been
        // applied.
        ground->SetColor(glm::vec4(0.5f));
        world.GetScene().CreateGameObject("Runtime").AddComponent<RuntimeAmbient>().AmbientPresets =
            preset;
    }

    AmbianceManager& Manager(std::vector<std::string> tags) {
        engine::Scene& scene = world.GetScene();
        engine::GameObject& object = scene.CreateGameObject("AmbianceManager");
        // Children are created in the order of the tags, so a tag's place in the list is the index
        // the tests expect.
        for (const std::string& tag : tags) {
            engine::GameObject& child = scene.CreateGameObject(tag, &object.GetTransform());
            child.AddComponent<Ambiance>().AmbianceTag = tag;
            children.push_back(&child);
        }
        auto& manager = object.AddComponent<AmbianceManager>();
        manager.OnAmbianceLoaded.Add(
            [this](int index, const std::string& tag) { loaded.emplace_back(index, tag); });
        return manager;
    }

    std::vector<bool> Shown() const {
        std::vector<bool> out;
        for (const engine::GameObject* c : children)
            out.push_back(c->ActiveSelf());
        return out;
    }

    // Declared first and so destroyed last: the raw pointers in children refer to objects created
    // in this world's scene.
    engine::testing::World world;
    engine::MaterialPtr ground =
        std::make_shared<engine::Material>("Ground", engine::MaterialTable::StandardShader());
    std::shared_ptr<AmbientPreset> preset = std::make_shared<AmbientPreset>();
    std::vector<engine::GameObject*> children;
    std::vector<std::pair<int, std::string>> loaded;
};

TEST_F(AmbianceManagerTest, ALevelShowsItsThemeAndActivatesItsAmbiance) {
    AmbianceManager& manager = Manager({"Day", "Night"});
    // The level numbers below rely on this default of 3.
    EXPECT_EQ(manager.NbLevelsToChangeAmbiance(), 3);
    EXPECT_EQ(manager.CurrentAmbiance(), nullptr);
    EXPECT_EQ(manager.CurrentIndex(), -1);
    manager.Init();
    ASSERT_EQ(manager.AmbianceCount(), 2);

    // 3 / 3 = 1 and 1 mod 2 = 1, the Night child.
    manager.LoadLevel(3);
    EXPECT_EQ(manager.CurrentIndex(), 1);
    EXPECT_EQ(manager.CurrentAmbiance()->AmbianceTag, "Night");
    EXPECT_EQ(ground->Color(), glm::vec4(0.1f));
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true}));

    manager.LoadLevel(7);  // 7 / 3 = 2, 2 mod 2 = 0
    EXPECT_EQ(manager.CurrentIndex(), 0);
    EXPECT_EQ(ground->Color(), glm::vec4(1.0f));
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false}));
    // One event for each load, in order, with the index and tag of the child shown.
    EXPECT_EQ(loaded, (std::vector<std::pair<int, std::string>>{{1, "Night"}, {0, "Day"}}));

    // Init finds the children again though they are switched off.
    manager.Init();
    EXPECT_EQ(manager.AmbianceCount(), 2);
}

TEST_F(AmbianceManagerTest, WithNoLevelsPerAmbianceEveryLevelUsesTheFirstChild) {
    AmbianceManager& manager = Manager({"Day", "Night"});
    manager.SetNbLevelsToChangeAmbiance(0);
    manager.Init();
    // With the default of 3, levels 4 and 11 would both give index 1, so a setting of 0 that was
    // ignored would fail here.
    for (const int level : {0, 4, 11}) {
        manager.LoadLevel(level);
        EXPECT_EQ(manager.CurrentIndex(), 0) << level;
    }
}

TEST_F(AmbianceManagerTest, AMissingChildIsOutOfRangeAndChangesNothing) {
    AmbianceManager& manager = Manager({"Day"});
    manager.Init();
    manager.LoadLevel(0);
    // 3 / 3 = 1, and the wrap uses the preset's two ambiances, not the single child, so index 1
    // has no child behind it.
    EXPECT_THROW(manager.LoadLevel(3), std::out_of_range);
    // A negative level number gives a negative index (-4 / 3 = -1, -1 mod 2 = -1): refused too.
    EXPECT_THROW(manager.LoadLevel(-4), std::out_of_range);
    // Index, colour and event count are still those of level 0, so a refused load must throw
    // before it changes any of them.
    EXPECT_EQ(manager.CurrentIndex(), 0);
    EXPECT_EQ(ground->Color(), glm::vec4(1.0f));
    EXPECT_EQ(loaded.size(), 1u);
}

TEST_F(AmbianceManagerTest, AChildWhoseTagMatchesNoAmbianceIsShownAndKeepsTheMaterials) {
    AmbianceManager& manager = Manager({"Day", "Dusk"});
    manager.Init();
    // 4 / 3 = 1 picks the Dusk child. The preset has no entry with that tag, so the ground keeps
    // the 0.5 from the fixture while the child is still activated.
    manager.LoadLevel(4);
    EXPECT_EQ(manager.CurrentIndex(), 1);
    EXPECT_EQ(ground->Color(), glm::vec4(0.5f));
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true}));
}

TEST_F(AmbianceManagerTest, AChildWithoutAnAmbianceIsRefusedByInit) {
    AmbianceManager& manager = Manager({"Day"});
    // Added under the manager before Init, which looks through the children and throws on one that
    // has no Ambiance component.
    world.GetScene().CreateGameObject("Stray", &manager.GetTransform());
    EXPECT_THROW(manager.Init(), std::runtime_error);
}

// Without a preset there is no ambiance count: the theme number itself picks the child.
TEST(AmbianceManagerWithoutPreset, PicksTheChildByThemeNumber) {
    engine::testing::World world;
    engine::GameObject& object = world.GetScene().CreateGameObject("AmbianceManager");
    for (const char* tag : {"A", "B", "C"}) {
        world.GetScene()
            .CreateGameObject(tag, &object.GetTransform())
            .AddComponent<Ambiance>()
            .AmbianceTag = tag;
    }
    auto& manager = object.AddComponent<AmbianceManager>();
    manager.Init();
    // 7 / 3 = 2 is the third child. Level 9 gives 3, which is past the last child and is refused,
    // as there is no count to wrap it by.
    manager.LoadLevel(7);
    EXPECT_EQ(manager.CurrentIndex(), 2);
    EXPECT_THROW(manager.LoadLevel(9), std::out_of_range);
}

TEST(AmbianceSceneryTest, FollowsTheCharacterInWholePeriods) {
    engine::testing::World world;
    engine::GameObject& player = world.GetScene().CreateGameObject("Player");
    engine::GameObject& holder = world.GetScene().CreateGameObject("Scenery");
    holder.AddComponent<AmbianceScenery>().SetFollow(
        engine::Ref<engine::Transform>(player.GetTransform()), 12.0f);
    // The holder's z is the player's z rounded down to a multiple of 12: 30 gives 2 * 12 = 24.
    // Rounding is towards minus infinity and not towards zero, so -1 gives -12.
    for (const auto& [z, expected] :
         {std::pair{0.0f, 0.0f}, std::pair{11.9f, 0.0f}, std::pair{12.0f, 12.0f},
          std::pair{30.0f, 24.0f}, std::pair{-1.0f, -12.0f}}) {
        player.GetTransform().SetPosition({2.0f, 0.0f, z});
        // The holder is moved during the world's step, so its position is read only after one.
        world.Step();
        EXPECT_EQ(holder.GetTransform().Position().z, expected) << z;
    }
    EXPECT_THROW(holder.GetComponent<AmbianceScenery>()->SetFollow({}, 0.0f),
                 std::invalid_argument);
}

}  // namespace
