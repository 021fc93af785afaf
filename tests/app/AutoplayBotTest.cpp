#include "app/AutoplayBot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "support/TestWorld.h"

namespace {

struct Box {
    glm::vec3 Center;
    glm::vec3 Size;
    std::string Tag = "Wall";
};

/// A world with physics and solid boxes; the bot plays the shipped tuning (stop distance 1.5).
class AutoplayBotTest : public ::testing::Test {
protected:
    void Place(const std::vector<Box>& boxes) {
        for (const Box& b : boxes) {
            auto& object = world.GetScene().CreateGameObject(b.Tag);
            object.SetTag(b.Tag);
            object.GetTransform().SetPosition(b.Center);
            object.AddComponent<engine::BoxCollider>().SetSize(b.Size);
        }
        physics.SyncTransforms();
    }

    static AutoplayBot Bot() {
        AutoplayBot::Settings s;
        s.RightLaneX = 2.0f;
        s.WallStopDistance = 1.5f;
        s.LookAhead = 3.0f;
        return AutoplayBot(s);
    }

    engine::testing::World world;
    engine::Physics physics{world};
};

/// A cover wall in the right lane, its near face at `front`.
Box Wall(float front, std::string tag = "Wall") {
    return {{2.0f, 1.0f, front + 0.25f}, {1.5f, 2.0f, 0.5f}, std::move(tag)};
}

TEST_F(AutoplayBotTest, StepsOutWhenACoverWallIsAFewUnitsAhead) {
    struct Case {
        const char* What;
        std::vector<Box> Boxes;
        bool Holds;
    };
    const std::vector<Case> cases = {
        {"nothing ahead", {}, false},
        {"stopped right behind a wall", {Wall(11.0f)}, true},
        {"wall within the look-ahead", {Wall(14.0f)}, true},
        {"wall beyond the look-ahead", {Wall(15.0f)}, false},
        {"a box that is no wall", {Wall(12.0f, "Prop")}, false},
        {"a wall in the other lane", {{{-2.0f, 1.0f, 12.0f}, {1.5f, 2.0f, 0.5f}}}, false},
    };
    for (const Case& c : cases) {
        for (auto* box : world.GetScene().FindObjectsOfType<engine::BoxCollider>())
            world.GetScene().Destroy(box->GetGameObject());
        world.Step();
        Place(c.Boxes);
        AutoplayBot bot = Bot();
        EXPECT_EQ(bot.Decide(physics, {2.0f, 0.0f, 10.0f}), c.Holds) << c.What;
    }
}

TEST_F(AutoplayBotTest, LetsGoOnlyOnceTheRightLaneIsFreeBesideAndAhead) {
    Place({Wall(20.0f), Wall(40.0f)});
    AutoplayBot bot = Bot();
    ASSERT_TRUE(bot.Decide(physics, {2.0f, 0.0f, 18.0f}));

    // In the open lane: held while the wall is beside the path, or where the game's sideways
    // check looks, or just ahead in the right lane.
    EXPECT_TRUE(bot.Decide(physics, {-2.0f, 0.0f, 19.0f})) << "wall at z + stop distance";
    EXPECT_TRUE(bot.Decide(physics, {-2.0f, 0.0f, 20.1f})) << "wall beside";
    EXPECT_TRUE(bot.Decide(physics, {-2.0f, 0.0f, 36.0f})) << "next wall ahead in the right lane";
    // Past the first wall with the next one far off: let go.
    EXPECT_FALSE(bot.Decide(physics, {-2.0f, 0.0f, 21.0f}));
    EXPECT_FALSE(bot.Holding());
    // And the next wall makes it step out again.
    EXPECT_TRUE(bot.Decide(physics, {2.0f, 0.0f, 37.0f}));
    bot.Reset();
    EXPECT_FALSE(bot.Holding());
}

}  // namespace
