#include <gtest/gtest.h>

#include "game/GameTestWorld.h"

namespace {

TEST(GameFlowSmoke, StartsUp) {
    gametest::GameTestWorld world;
    world.BuildGameScene();
    EXPECT_TRUE(GameManager::IsGamePlaying());
    world.StepFrames(10);
    EXPECT_GT(world.character->GetTransform().Position().z, 0.5f);
    for (const auto& e : world.CapturedLog().Entries())
        std::printf("%d %s\n", static_cast<int>(e.Type), e.Message.c_str());
}

}  // namespace
