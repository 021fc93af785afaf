// Destroying objects in play allocates nothing: the destroy queue has room for every object the
// scene holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "support/CountingNew.h"
#include "support/TestWorld.h"

namespace {

struct DestroyCase {
    int Trees;     // objects at the root, each with its children
    int Children;  // children of each
    int Doomed;    // trees destroyed in one frame
};

class SceneAllocationTest : public ::testing::TestWithParam<DestroyCase> {};

TEST_P(SceneAllocationTest, DestroyingTreesInPlayAllocatesNothing) {
    const DestroyCase& c = GetParam();
    engine::testing::World world;
    engine::Scene& scene = world.GetScene();
    std::vector<engine::GameObject*> trees;
    std::vector<engine::Ref<engine::GameObject>> refs;
    for (int t = 0; t < c.Trees; ++t) {
        engine::GameObject& root = scene.CreateGameObject("Tree " + std::to_string(t));
        for (int k = 0; k < c.Children; ++k)
            scene.CreateGameObject("Leaf", &root.GetTransform());
        trees.push_back(&root);
        refs.emplace_back(root);
    }
    world.Step();

    const std::uint64_t before = testsupport::HeapAllocations();
    for (int t = 0; t < c.Doomed; ++t)
        scene.Destroy(*trees[static_cast<std::size_t>(t)]);
    world.Step();
    EXPECT_EQ(testsupport::HeapAllocations() - before, 0u);
    for (int t = 0; t < c.Trees; ++t)
        EXPECT_EQ(static_cast<bool>(refs[static_cast<std::size_t>(t)]), t >= c.Doomed) << t;
}

INSTANTIATE_TEST_SUITE_P(Trees, SceneAllocationTest,
                         ::testing::Values(DestroyCase{1, 0, 1}, DestroyCase{3, 4, 1},
                                           DestroyCase{10, 12, 10}, DestroyCase{40, 2, 25}));

}  // namespace
