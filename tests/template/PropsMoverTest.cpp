// The props mover: the order in which it visits its waypoints, looping or back and forth, how it
// moves between them, the paths it refuses and the editor's path figures.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "support/TestWorld.h"
#include "template/PropsMover.h"

using KOZ::PrototypeTemplate::GizmoLine;
using KOZ::PrototypeTemplate::GizmosDisplay;
using KOZ::PrototypeTemplate::GizmoSphere;
using KOZ::PrototypeTemplate::PropsMover;

namespace {

// Build keeps raw pointers to the cart and path it made last, so a later Build in the same test
// redirects both. Visits reads names through that path and steps the fixture's own world, so it
// suits only a mover built there and built last.
class PropsMoverTest : public ::testing::Test {
protected:
    /// A cart and a path of waypoints named A, B, C... two units apart along z.
    PropsMover& Build(int waypoints, bool looping) { return Build(world, waypoints, looping); }
    PropsMover& Build(engine::testing::World& in, int waypoints, bool looping) {
        engine::Scene& scene = in.GetScene();
        PropsMover* mover = nullptr;
        // The component gets its cart, path, speed and loop setting in the block that adds it, so
        // it is fully set up before a test steps the first frame.
        scene.BuildDeferred([&] {
            auto& root = scene.CreateGameObject("Cart");
            cart = &scene.CreateGameObject("Body", &root.GetTransform()).GetTransform();
            // This place is off the path, so a test can tell a cart that was left alone from one
            // put on a waypoint.
            cart->SetPosition({5.0f, 0.0f, -3.0f});
            path = &scene.CreateGameObject("Path", &root.GetTransform()).GetTransform();
            for (int i = 0; i < waypoints; ++i) {
                auto& point = scene.CreateGameObject(std::string(1, char('A' + i)), path);
                point.GetTransform().SetPosition({1.0f, 0.5f, 2.0f * static_cast<float>(i)});
            }
            mover = &root.AddComponent<PropsMover>();
            mover->Create(*cart, *path);
            mover->SetSpeed(8.0f);
            mover->SetIsLooping(looping);
        });
        return *mover;
    }

    /// Names of the waypoints reached, in order, over `frames` frames.
    std::vector<std::string> Visits(PropsMover& mover, int frames) {
        // PlatformIndex is the waypoint being headed for. When it changes, the old index is the
        // one just reached, so that name is recorded. At most one arrival is seen per frame, which
        // is enough while a leg takes several frames.
        std::vector<std::string> visits;
        int index = mover.PlatformIndex();
        for (int f = 0; f < frames; ++f) {
            world.Step(Dt);
            if (mover.PlatformIndex() != index) {
                visits.push_back(
                    path->GetChild(static_cast<std::size_t>(index)).GetGameObject().Name());
                index = mover.PlatformIndex();
            }
        }
        return visits;
    }

    static constexpr float Dt = 1.0f / 16.0f;  // half a unit per frame at speed 8
    engine::testing::World world;
    engine::Transform* cart = nullptr;
    engine::Transform* path = nullptr;
};

TEST_F(PropsMoverTest, BackAndForthVisitsTheWaypointsThereAndBack) {
    PropsMover& mover = Build(3, false);
    // A leg of 2 units takes four frames. A is reached in the first frame, so the seventh arrival
    // needs six legs, 24 frames more, and an eighth would need 28 more: 28 frames in all hold
    // exactly seven.
    EXPECT_THAT(Visits(mover, 4 * 7), ::testing::ElementsAre("A", "B", "C", "B", "A", "B", "C"));
}

TEST_F(PropsMoverTest, LoopingGoesFromTheLastBackToTheFirst) {
    PropsMover& mover = Build(3, true);
    // The last leg is the long way back, C to A (4 units).
    const auto visits = Visits(mover, 40);
    // This stops the test before begin() + 6 could run past the end. A full round takes 4 + 4 + 8
    // = 16 frames, so 40 frames bring more than six arrivals.
    ASSERT_GE(visits.size(), 6u);
    EXPECT_THAT(std::vector<std::string>(visits.begin(), visits.begin() + 6),
                ::testing::ElementsAre("A", "B", "C", "A", "B", "C"));
}

TEST_F(PropsMoverTest, StartsOnTheFirstWaypointAndMovesAtItsSpeedWithoutOvershooting) {
    PropsMover& mover = Build(2, false);
    world.Step(Dt);  // start: on A, which counts as reached at once
    EXPECT_EQ(mover.PlatformIndex(), 1);
    world.Step(Dt);
    EXPECT_NEAR(cart->Position().z, 0.5f, 1e-5f) << "speed 8 for 1/16 s: half a unit towards B";
    EXPECT_FLOAT_EQ(cart->Position().x, 1.0f);
    world.StepFrames(10, Dt);
    // Never past B: it turns back there.
    EXPECT_LE(cart->Position().z, 2.0f + 1e-5f);
}

TEST_F(PropsMoverTest, RefusesPathsItCannotFollowAndStaysStill) {
    struct Case {
        int Waypoints;
        bool Looping;
        const char* Problem;
    };
    for (const Case& c :
         {Case{0, true, "the path has no waypoint"}, Case{0, false, "the path has no waypoint"},
          Case{1, false, "a back-and-forth path needs at least two waypoints"}}) {
        SCOPED_TRACE(c.Problem);
        // A world of its own keeps each case's log apart, so a message left by an earlier case
        // cannot satisfy the check below.
        engine::testing::World fresh;
        PropsMover& mover = Build(fresh, c.Waypoints, c.Looping);
        EXPECT_THROW(
            {
                try {
                    // Start is called directly so that its exception reaches the test. The handler
                    // checks the text and throws it on, or EXPECT_THROW would see none.
                    mover.Start();
                } catch (const std::runtime_error& e) {
                    EXPECT_THAT(e.what(), ::testing::HasSubstr(c.Problem));
                    throw;
                }
            },
            std::runtime_error);
        fresh.StepFrames(3, Dt);  // the engine's own start logs the same and Update does nothing
        EXPECT_TRUE(fresh.CapturedLog().Contains(c.Problem));
        EXPECT_EQ(cart->Position(), glm::vec3(5.0f, 0.0f, -3.0f));
    }
    // One waypoint is enough when looping: the cart stays on it.
    PropsMover& single = Build(1, true);
    world.StepFrames(3, Dt);
    EXPECT_EQ(single.PlatformIndex(), 0);
    EXPECT_EQ(cart->Position(), glm::vec3(1.0f, 0.5f, 0.0f));
}

TEST_F(PropsMoverTest, LoopingSwitchedOffOnASingleWaypointIsRefusedNotReadBeforeTheFirst) {
    PropsMover& mover = Build(1, true);
    world.Step(Dt);
    // The path was accepted when the mover started, so this refusal has to come while it is
    // running. One step back from index 0 would be -1, which names no waypoint.
    mover.SetIsLooping(false);
    world.StepFrames(3, Dt);
    EXPECT_TRUE(world.CapturedLog().Contains("at least two waypoints"));
    EXPECT_EQ(mover.PlatformIndex(), 0);
}

TEST_F(PropsMoverTest, ListsTheEditorFiguresOfItsPath) {
    PropsMover& mover = Build(3, true);
    mover.SetGizmosColor({0.0f, 0.0f, 1.0f, 1.0f});
    std::vector<GizmoSphere> spheres;
    std::vector<GizmoLine> lines;
    // No frame has been stepped and the object is not selected, yet the figures are listed.
    mover.ListGizmos(false, spheres, lines);
    ASSERT_EQ(spheres.size(), 3u);
    EXPECT_FLOAT_EQ(spheres[1].Radius, 0.3f);
    EXPECT_EQ(spheres[1].Center, glm::vec3(1.0f, 0.5f, 2.0f));
    EXPECT_EQ(spheres[1].Color, glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
    ASSERT_EQ(lines.size(), 3u) << "A-B, B-C and, looping, C-A";
    EXPECT_EQ(lines[2].From, glm::vec3(1.0f, 0.5f, 4.0f));
    EXPECT_EQ(lines[2].To, glm::vec3(1.0f, 0.5f, 0.0f));

    struct Case {
        GizmosDisplay Display;
        bool Selected;
        bool Looping;
        std::size_t Spheres, Lines;
    };
    // Three waypoints give three spheres and two lines between neighbours, plus a closing line
    // when looping. Never holds even for a selected object, and Always needs no selection.
    for (const Case& c : {Case{GizmosDisplay::Never, true, true, 0, 0},
                          Case{GizmosDisplay::Selected, false, true, 0, 0},
                          Case{GizmosDisplay::Selected, true, true, 3, 3},
                          Case{GizmosDisplay::Always, false, false, 3, 2}}) {
        mover.SetGizmosDisplay(c.Display);
        mover.SetIsLooping(c.Looping);
        spheres.clear();
        lines.clear();
        mover.ListGizmos(c.Selected, spheres, lines);
        EXPECT_EQ(spheres.size(), c.Spheres) << static_cast<int>(c.Display) << c.Selected;
        EXPECT_EQ(lines.size(), c.Lines) << static_cast<int>(c.Display) << c.Selected;
    }
}

}  // namespace
