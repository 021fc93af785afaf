/*
 * Checks how a CameraBrain picks one VirtualCamera from the scene and drives the real Camera with
 * it. The tests build views through the CameraRig fixture, change targets, priorities or active
 * state, and then step the world, because a change shows in the brain's choice and the camera's
 * transform only after a step. Several expected positions derive from the player's start at (2, 0,
 * 10), so moving it in the fixture breaks them.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/FixedScreen.h"
#include "platform/render/VirtualCamera.h"
#include "support/TestWorld.h"

using engine::Camera;
using engine::CameraBrain;
using engine::GameObject;
using engine::VirtualCamera;

namespace {

// Allows 1e-4 per axis, since offsets and normalised directions go through float arithmetic and
// need not match bit for bit.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class CameraRig : public ::testing::Test {
protected:
    // Members initialise in this order: the world must exist before the objects in its scene, and
    // cameraObject before its components.
    engine::testing::World world;
    GameObject& cameraObject = world.GetScene().CreateGameObject("Main Camera");
    Camera& camera = cameraObject.AddComponent<Camera>();
    CameraBrain& brain = cameraObject.AddComponent<CameraBrain>();
    GameObject& player = world.GetScene().CreateGameObject("Player");

    void SetUp() override {
        cameraObject.SetTag(Camera::MainCameraTag);
        player.GetTransform().SetPosition({2, 0, 10});
    }

    // Call order matters: a view made later is also enabled later, which decides between equal
    // priorities.
    VirtualCamera& MakeView(const char* name, int priority) {
        auto& view = world.GetScene().CreateGameObject(name).AddComponent<VirtualCamera>();
        view.SetPriority(priority);
        return view;
    }
};

}  // namespace

TEST_F(CameraRig, LiveViewFollowsAndLooksAtItsTargets) {
    VirtualCamera& sneak = MakeView("Sneak", 10);
    sneak.SetFollow(player.GetTransform());
    sneak.SetLookAt(player.GetTransform());
    sneak.SetFollowOffset({0, 5, -10});
    sneak.SetFieldOfView(40.0f);
    world.Step();

    EXPECT_EQ(brain.ActiveVirtualCamera(), &sneak);
    EXPECT_EQ(Camera::Main(world.GetScene()), &camera);
    // (2, 0, 10) + (0, 5, -10) = (2, 5, 0), and from there the player lies along (0, -5, 10).
    ExpectNear(cameraObject.GetTransform().Position(), {2, 5, 0});
    ExpectNear(cameraObject.GetTransform().Forward(), glm::normalize(glm::vec3(0, -5, 10)));
    EXPECT_FLOAT_EQ(camera.FieldOfView(), 40.0f);

    player.GetTransform().SetPosition({-2, 0, 30});
    world.Step();
    ExpectNear(cameraObject.GetTransform().Position(), {-2, 5, 20});

    // The player projects onto the middle of the screen it is looked at on.
    engine::FixedScreen screen(1080, 1920);
    const glm::vec3 onScreen = camera.WorldToScreenPoint(player.GetTransform().Position(), screen);
    EXPECT_NEAR(onScreen.x, 540.0f, 0.01f);
    EXPECT_NEAR(onScreen.y, 960.0f, 0.01f);
    // The player sits on the view axis, so its depth equals its distance, sqrt(125) or about
    // 11.18.
    EXPECT_NEAR(onScreen.z, glm::length(glm::vec3(0, -5, 10)), 1e-3f);
}

TEST_F(CameraRig, HighestPriorityDrivesAndTheLatestEnabledWinsATie) {
    VirtualCamera& low = MakeView("Low", 5);
    VirtualCamera& high = MakeView("High", 20);
    low.GetTransform().SetPosition({0, 1, 0});
    high.GetTransform().SetPosition({0, 9, 0});
    world.Step();
    EXPECT_EQ(brain.ActiveVirtualCamera(), &high);
    ExpectNear(cameraObject.GetTransform().Position(), {0, 9, 0});

    high.GetGameObject().SetActive(false);
    world.Step();
    EXPECT_EQ(brain.ActiveVirtualCamera(), &low);
    ExpectNear(cameraObject.GetTransform().Position(), {0, 1, 0});

    VirtualCamera& other = MakeView("Other", 5);
    world.Step();
    EXPECT_EQ(brain.ActiveVirtualCamera(), &other);
    low.GetGameObject().SetActive(false);
    low.GetGameObject().SetActive(true);  // switched on again: now the latest of the two
    world.Step();
    EXPECT_EQ(brain.ActiveVirtualCamera(), &low);
    // The live view changed four times: High, Low, Other, Low. The first choice counts as a cut
    // too.
    EXPECT_EQ(brain.CutCount(), 4);
}

TEST_F(CameraRig, ADestroyedTargetLeavesTheViewWhereItWas) {
    VirtualCamera& view = MakeView("View", 10);
    view.SetFollow(player.GetTransform());
    world.Step();
    const glm::vec3 before = cameraObject.GetTransform().Position();

    world.GetScene().Destroy(player);
    world.Step();
    world.Step();
    // The follow handle turns false once its target is destroyed. The fixture's player reference
    // must not be used from here on.
    EXPECT_FALSE(view.Follow());
    ExpectNear(cameraObject.GetTransform().Position(), before);
}

TEST_F(CameraRig, DampedFollowClosesTheGapOverTimeButCutsSnap) {
    VirtualCamera& view = MakeView("View", 10);
    view.SetFollow(player.GetTransform());
    // With no offset the camera aims for the player's own position, so the z values below compare
    // directly.
    view.SetFollowOffset({0, 0, 0});
    view.SetFollowDamping(1.0f);
    world.Step();  // first frame of a live view is a cut
    ExpectNear(cameraObject.GetTransform().Position(), {2, 0, 10});

    player.GetTransform().SetPosition({2, 0, 20});
    world.Step();
    const float z = cameraObject.GetTransform().Position().z;
    EXPECT_GT(z, 10.0f);
    EXPECT_LT(z, 20.0f);
    world.StepFor(3.0f);
    // The gap was 10 units, so 0.01 means all but a thousandth of it is closed.
    EXPECT_NEAR(cameraObject.GetTransform().Position().z, 20.0f, 0.01f);
}
