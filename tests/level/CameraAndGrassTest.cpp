// The level world in a running game: the camera rig reset at every load, the grass patches
// filled from the blade pool and emptied at a reload, the effectors published to the grass
// shader, and the props that spin or face the camera.
#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/GameTestWorld.h"
#include "level/Grass.h"
#include "level/LookAtCam.h"
#include "level/PropsRotator.h"
#include "level/RotatingBehavior.h"
#include "level/Vector3Extension.h"
#include "platform/render/Shader.h"

namespace {

using gametest::GameSceneOptions;
using gametest::GameTestWorld;

class CameraAndGrassTest : public ::testing::Test {
protected:
    // Shader globals are static and outlive the world, so they are cleared to keep one test's
    // effectors from reaching the next.
    void TearDown() override { engine::Shader::ResetGlobals(); }
    GameTestWorld world;
};

TEST_F(CameraAndGrassTest, EveryLoadSwitchesTheViewsOffFillsUnsetTargetsAndGoesLiveOnTheSneakCam) {
    engine::VirtualCamera* wide = nullptr;
    engine::GameObject* mark = nullptr;
    GameSceneOptions options;
    options.BeforeStartUp = [&](GameTestWorld& w) {
        engine::Scene& scene = w.GetScene();
        mark = &scene.CreateGameObject("Mark");
        // Made as a child of the cameras object before start-up, so the first load already finds
        // it among the views it resets.
        wide = &scene.CreateGameObject("WideCam", &w.cameras->GetTransform())
                    .AddComponent<engine::VirtualCamera>();
        wide->SetLookAt(mark->GetTransform());  // authored: kept
    };
    world.BuildGameScene(options);
    engine::Transform& character = world.character->GetTransform();

    EXPECT_EQ(world.cameras->CurrentVirtualCamera(), world.sneakCam);
    EXPECT_TRUE(world.sneakCam->GetGameObject().ActiveSelf());
    EXPECT_FALSE(wide->GetGameObject().ActiveSelf());
    EXPECT_TRUE(world.camera->GetGameObject().ActiveSelf()) << "the real camera is left on";
    EXPECT_EQ(world.sneakCam->Follow().Get(), &character);
    EXPECT_EQ(world.sneakCam->LookAt().Get(), &character);
    // The load fills in targets that are unset and leaves the others: this view had no follow
    // target and gets the character, but keeps the mark it was told to look at.
    EXPECT_EQ(wide->Follow().Get(), &character);
    EXPECT_EQ(wide->LookAt().Get(), &mark->GetTransform());
    world.Step(GameTestWorld::Dt);
    EXPECT_EQ(engine::VirtualCamera::Live(world.GetScene()), world.sneakCam);

    world.cameras->ChangeCam(*wide);
    EXPECT_FALSE(world.sneakCam->GetGameObject().ActiveSelf());
    EXPECT_TRUE(wide->GetGameObject().ActiveSelf());
    EXPECT_EQ(world.cameras->CurrentVirtualCamera(), wide);

    // The next load puts the sneak cam back.
    world.flow->LoadLevel();
    EXPECT_EQ(world.cameras->CurrentVirtualCamera(), world.sneakCam);
    EXPECT_FALSE(wide->GetGameObject().ActiveSelf());
    EXPECT_TRUE(world.sneakCam->GetGameObject().ActiveSelf());
}

TEST_F(CameraAndGrassTest, ChangeCamToTheLiveOneChangesNothing) {
    world.BuildGameScene();
    // Another view switched on by hand, later than the sneak cam, so it is the one shown. Going
    // off and on again would make the sneak cam the latest and take the view from it.
    auto& other = world.GetScene()
                      .CreateGameObject("Other", &world.cameras->GetTransform())
                      .AddComponent<engine::VirtualCamera>();
    world.Step(GameTestWorld::Dt);
    ASSERT_EQ(engine::VirtualCamera::Live(world.GetScene()), &other);

    world.cameras->ChangeCam(*world.sneakCam);
    EXPECT_EQ(engine::VirtualCamera::Live(world.GetScene()), &other);
    // Current and live differ here. Current is the view the cameras object last switched to, live
    // is the one the scene shows, and ChangeCam goes by the former.
    EXPECT_EQ(world.cameras->CurrentVirtualCamera(), world.sneakCam);
    EXPECT_TRUE(world.sneakCam->GetGameObject().ActiveSelf());
}

/// A patch of the given size at `at`, built into every level's chunk.
GameSceneOptions WithPatch(glm::vec3 at, glm::vec3 scale, float xRatio, float zRatio) {
    GameSceneOptions options;
    // Captured by value because the lambda is stored in the options and runs after this function
    // has returned, when its parameters are gone.
    options.ChunkContent = [=](engine::GameObject& chunk) {
        auto& patch = chunk.GetScene().CreateGameObject("Patch", &chunk.GetTransform());
        patch.GetTransform().SetPosition(at);
        patch.GetTransform().SetLocalScale(scale);
        // Ratios are the spacing between blades, not counts: a scale of 3 with a ratio of 0.5
        // gives 6 blades.
        patch.AddComponent<Grass>().SetRatios(xRatio, zRatio);
    };
    return options;
}

std::vector<std::tuple<float, float, float>> BladePositions(const GrassManager& grass) {
    std::vector<std::tuple<float, float, float>> out;
    for (const auto& blade : grass.GrassPool()->Picked()) {
        const glm::vec3 p = blade->GetTransform().Position();
        out.emplace_back(p.x, p.y, p.z);
    }
    // Sorting makes the comparison independent of the order in which the pool lists its blades.
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(CameraAndGrassTest, APatchLaysOutItsBladesInRowsFromItsPosition) {
    world.BuildGameScene(WithPatch({-5.0f, 0.25f, 20.0f}, {3.0f, 1.0f, 10.0f}, 0.5f, 1.0f));
    world.Step(GameTestWorld::Dt);
    const Grass* patch = world.GetScene().FindObjectOfType<Grass>();
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->BladesX(), 6);
    EXPECT_EQ(patch->BladesZ(), 10);

    // Along x a row begins half the patch's width to the left of its position, at -5 - 1.5 = -6.5,
    // and ends at -6.5 + 2.5 = -4. Along z the rows begin at the position itself and run from 20
    // to 29. The height stays that of the patch.
    std::vector<std::tuple<float, float, float>> expected;
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 6; ++j)
            expected.emplace_back(-6.5f + 0.5f * static_cast<float>(j), 0.25f,
                                  20.0f + static_cast<float>(i));
    }
    std::sort(expected.begin(), expected.end());
    // Exact comparison of floats works because these coordinates are multiples of 0.25, which a
    // float holds here without rounding.
    EXPECT_EQ(BladePositions(*world.grass), expected);
}

TEST_F(CameraAndGrassTest, BladeCountsRoundHalvesToTheEvenInteger) {
    struct Case {
        float Scale;
        int Blades;
    };
    // 2.5 and 3.5 are the telling cases: they give 2 and 4, where rounding halves up would give 3
    // and 4. A depth and spacing of 1 along z make a single row, so the number of picked blades
    // equals BladesX.
    for (const Case& c : {Case{2.5f, 2}, Case{3.5f, 4}, Case{4.4f, 4}, Case{4.6f, 5}}) {
        GameTestWorld w;
        w.BuildGameScene(WithPatch({0.0f, 0.0f, 10.0f}, {c.Scale, 1.0f, 1.0f}, 1.0f, 1.0f));
        w.Step(GameTestWorld::Dt);
        EXPECT_EQ(w.GetScene().FindObjectOfType<Grass>()->BladesX(), c.Blades) << c.Scale;
        EXPECT_EQ(static_cast<int>(w.grass->GrassPool()->Picked().size()), c.Blades) << c.Scale;
    }
    // A patch whose spacing is zero is refused at its start instead of asking for endless blades.
    GameTestWorld zero;
    zero.BuildGameScene(WithPatch({0.0f, 0.0f, 10.0f}, {3.0f, 1.0f, 3.0f}, 0.0f, 1.0f));
    zero.Step(GameTestWorld::Dt);
    EXPECT_TRUE(zero.CapturedLog().Contains("the blade spacings must be positive"));
    EXPECT_TRUE(zero.grass->GrassPool()->Picked().empty());

    EXPECT_EQ(Grass::RoundHalfToEven(-2.5f), -2);
    EXPECT_EQ(Grass::RoundHalfToEven(0.5f), 0);
    EXPECT_EQ(Grass::RoundHalfToEven(1.5f), 2);
}

TEST_F(CameraAndGrassTest, AReloadReturnsEveryBladeAndTheNewPatchesReuseThem) {
    world.BuildGameScene(WithPatch({-5.0f, 0.0f, 20.0f}, {3.0f, 1.0f, 10.0f}, 0.5f, 1.0f));
    world.Step(GameTestWorld::Dt);
    // The reference is used across the reload, so the manager has to keep the same pool object.
    // The patch of 6 by 10 blades accounts for the 60.
    auto& pool = *world.grass->GrassPool();
    ASSERT_EQ(pool.Picked().size(), 60u);

    world.flow->LoadLevel();
    // Between the load and the next step no blade is in use: the load returns them, and the new
    // patches take theirs during the step. With all 60 reused, the idle count goes from 60 back to
    // 0.
    EXPECT_TRUE(pool.Picked().empty());
    EXPECT_EQ(pool.IdleCount(), 60u);
    world.Step(GameTestWorld::Dt);
    EXPECT_EQ(pool.Picked().size(), 60u);
    EXPECT_EQ(pool.IdleCount(), 0u) << "no new blade was made";
}

TEST_F(CameraAndGrassTest, TheEffectorsArePublishedInOrderEveryFrame) {
    engine::GameObject* drone = nullptr;
    GameSceneOptions options;
    options.BeforeStartUp = [&](GameTestWorld& w) {
        drone = &w.GetScene().CreateGameObject("Drone");
        drone->GetTransform().SetPosition({-2.0f, 3.0f, 15.0f});
        engine::GameObject* extra[] = {drone};
        w.grass->SetAdditionalEffectors(extra);
    };
    world.BuildGameScene(options);
    // The character counts as an effector without being listed and comes first, followed by the
    // additional ones.
    ASSERT_EQ(world.grass->EffectorCount(), 2);

    for (int frame = 0; frame < 3; ++frame) {
        // Moving the drone before each step, with z at 15, 16 and 17, would expose a position
        // published once and then left stale.
        drone->GetTransform().SetPosition({-2.0f, 3.0f, 15.0f + static_cast<float>(frame)});
        world.Step(GameTestWorld::Dt);
        EXPECT_EQ(engine::Shader::GetGlobalFloat(GrassManager::PositionCountGlobal), 2.0f);
        const auto positions = engine::Shader::GetGlobalVectorArray(GrassManager::PositionsGlobal);
        ASSERT_EQ(positions.size(), 2u);
        EXPECT_EQ(positions[0], glm::vec4(world.character->GetTransform().Position(), 0.0f));
        EXPECT_EQ(positions[1], glm::vec4(-2.0f, 3.0f, 15.0f + static_cast<float>(frame), 0.0f));
    }
}

TEST_F(CameraAndGrassTest, AStandaloneManagerTakesItsEffectorsAtStartOnly) {
    // A bare world without the game's level flow, so nothing calls Init on the second manager.
    engine::testing::World plain;
    engine::Scene& scene = plain.GetScene();
    GrassManager* standalone = nullptr;
    GrassManager* inFlow = nullptr;
    // Flag and effectors are set inside the deferred build, so they are in place before the
    // standalone manager takes its effectors at its start.
    scene.BuildDeferred([&] {
        engine::GameObject* ball = &scene.CreateGameObject("Ball");
        engine::GameObject* extra[] = {ball};
        standalone = &scene.CreateGameObject("Standalone").AddComponent<GrassManager>();
        standalone->SetStandalone(true);
        standalone->SetAdditionalEffectors(extra);
        inFlow = &scene.CreateGameObject("InFlow").AddComponent<GrassManager>();
        inFlow->SetAdditionalEffectors(extra);
    });
    plain.Step();
    EXPECT_EQ(standalone->EffectorCount(), 1);
    EXPECT_EQ(standalone->GrassPool(), nullptr) << "it provides effectors only";
    EXPECT_EQ(inFlow->EffectorCount(), 0) << "waits for Init";
}

TEST_F(CameraAndGrassTest, RotatorsSpinAndSignsFaceTheCamera) {
    world.BuildGameScene();
    engine::Scene& scene = world.GetScene();
    auto& sails = scene.CreateGameObject("Sails");
    sails.GetTransform().SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
    sails.AddComponent<PropsRotator>().SetSpeed({0.0f, 0.0f, 64.0f});
    auto& sign = scene.CreateGameObject("Sign");
    auto& turning = sign.AddComponent<RotatingBehavior>();
    turning.SetRotationAxis({0.0f, 1.0f, 0.0f});
    turning.SetRotationSpeed(32.0f);
    auto& board = scene.CreateGameObject("Board");
    board.GetTransform().SetPosition({3.0f, 1.0f, 30.0f});
    auto& facing = board.AddComponent<LookAtCam>();

    // Sixteen frames make half a second, so 64 degrees per second turns the sails by 32 and 32
    // turns the sign by 16. The sails' up vector then has a z part of sin 32 degrees, about 0.53;
    // a spin about the world's z would have left it at 0.
    world.StepFrames(16, GameTestWorld::Dt);  // half a second
    // About its own z (which points along world -x after the yaw), not the world's.
    EXPECT_NEAR(glm::dot(sails.GetTransform().Up(), glm::vec3(0.0f, 0.0f, 1.0f)),
                std::sin(glm::radians(32.0f)), 1e-4f);
    EXPECT_NEAR(sign.GetTransform().EulerAngles().y, 16.0f, 1e-3f);
    ASSERT_EQ(facing.Cam(), &world.camera->GetTransform());
    const glm::vec3 towards =
        glm::normalize(world.camera->GetTransform().Position() - board.GetTransform().Position());
    // Two unit vectors have a dot product of 1 when they point the same way, so the board's front,
    // not its back, faces the camera.
    EXPECT_NEAR(glm::dot(board.GetTransform().Forward(), towards), 1.0f, 1e-4f);

    EXPECT_EQ(Vector3Extension::WithX({1, 2, 3}, 9), glm::vec3(9, 2, 3));
    EXPECT_EQ(Vector3Extension::WithY({1, 2, 3}, 9), glm::vec3(1, 9, 3));
    EXPECT_EQ(Vector3Extension::WithZ({1, 2, 3}, 9), glm::vec3(1, 2, 9));
}

}  // namespace
