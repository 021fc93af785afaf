// The grass bend worked out on the CPU: which way and how far a blade leans for the effectors
// around it, the effectors taken from the shader globals, and the draw list handing one bend
// per instance to the grass batches only.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/draw/GrassBend.h"
#include "platform/draw/SceneDrawList.h"
#include "platform/draw/ViewInfo.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "support/TestWorld.h"

namespace {

using engine::GrassBend;
using engine::GrassBendSettings;

// The bend is checked in three steps: TipOffset with effectors given directly, Effectors reading
// them back from the shader globals, and SceneDrawList::Build putting both together for a scene.
// Bend runs the first step with these settings, radius 2 and strength 0.5, and the grass shader of
// the last test declares the same two values, so a blade one unit away gets 0.25 in both. The
// globals are static state that outlives a test, which is why the tests that write them reset them
// at the end.
constexpr GrassBendSettings Settings{2.0f, 0.5f};

// The effectors come by value as a vector so that the tests can pass braced lists; an empty pair
// of braces means no effectors.
glm::vec4 Bend(glm::vec3 root, std::vector<glm::vec4> effectors) {
    return GrassBend::TipOffset(root, 1.0f, effectors, Settings);
}

TEST(GrassBendTest, ABladeNearAnEffectorLeansAwayAndAFarOneStaysStraight) {
    const glm::vec4 character{2.0f, 0.0f, 10.0f, 0.0f};
    // One unit to the right of the character, half way to the radius: half the strength.
    const glm::vec4 near = Bend({3.0f, 0.0f, 10.0f}, {character});
    // Distance 1 of radius 2 leaves half of the strength: 0.5 * (1 - 1 / 2) = 0.25.
    EXPECT_NEAR(near.x, 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ(near.z, 0.0f);
    EXPECT_GT(near.w, 0.0f) << "the tip sinks as it leans";
    // Behind it and to the left: leans back and left.
    const glm::vec4 behind = Bend({1.5f, 0.0f, 9.5f}, {character});
    // The root is offset by -0.5 on both axes, so the two parts of the lean must be negative and
    // equal.
    EXPECT_LT(behind.x, 0.0f);
    EXPECT_LT(behind.z, 0.0f);
    EXPECT_NEAR(behind.x, behind.z, 1e-6f);

    // 4.5 is 2.5 away from the character at 2, past the radius of 2. The result has to be exactly
    // zero, not merely small.
    EXPECT_EQ(Bend({4.5f, 0.0f, 10.0f}, {character}), glm::vec4(0.0f)) << "beyond the radius";
    // At distance zero there is no direction to lean in, and normalising the offset would give
    // NaN, which would fail this comparison.
    EXPECT_EQ(Bend({2.0f, 0.0f, 10.0f}, {character}), glm::vec4(0.0f)) << "right under it";
    EXPECT_EQ(Bend({3.0f, 0.0f, 10.0f}, {}), glm::vec4(0.0f)) << "nothing bends it";
}

TEST(GrassBendTest, PushesAddUpButATipNeverLeansFurtherThanTheStrength) {
    const glm::vec3 root{0.0f, 0.0f, 0.0f};
    // Two effectors on either side, equally near: the pushes cancel.
    const glm::vec4 between = Bend(root, {{-1.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}});
    EXPECT_NEAR(between.x, 0.0f, 1e-6f);
    // Three almost on top of it on one side: each alone nearly the strength, together capped.
    const glm::vec4 crowded = Bend(
        root, {{-0.1f, 0.0f, 0.0f, 0.0f}, {-0.1f, 0.0f, 0.05f, 0.0f}, {-0.1f, 0.0f, -0.05f, 0.0f}});
    // The z parts of the outer two cancel and all three push towards +x, so the capped sum keeps
    // that direction with a length of exactly the strength.
    EXPECT_NEAR(std::hypot(crowded.x, crowded.z), Settings.Strength, 1e-5f);
    EXPECT_GT(crowded.x, 0.0f);
    // An effector high above the grass (a drone) is farther than its shadow.
    const glm::vec4 low = Bend(root, {{-1.0f, 0.0f, 0.0f, 0.0f}});
    // The distance counts height: sqrt(1 + 1.5 * 1.5) is about 1.8, still inside the radius of 2,
    // so the push is weaker but not gone.
    const glm::vec4 high = Bend(root, {{-1.0f, 1.5f, 0.0f, 0.0f}});
    EXPECT_GT(low.x, high.x);
    EXPECT_GT(high.x, 0.0f);
}

TEST(GrassBendTest, TheEffectorsAreTheCountedPositionsAndNeverMoreThanTheArrayHolds) {
    const std::vector<glm::vec4> positions{{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}};
    // Clears what an earlier test may have set, or the check for globals never set would depend on
    // the order of the tests.
    engine::Shader::ResetGlobals();
    EXPECT_TRUE(GrassBend::Effectors().empty()) << "never set";
    engine::Shader::SetGlobalVectorArray(GrassBend::PositionsGlobal, positions);
    struct Case {
        float Count;
        std::size_t Effectors;
    };
    // A count of 7 is held to the 3 positions present, and a negative one gives none. NaN compares
    // false with everything and has no defined conversion to an integer, so it must be caught
    // before the count is converted.
    for (const Case& c : {Case{2.0f, 2}, Case{3.0f, 3}, Case{7.0f, 3}, Case{0.0f, 0},
                          Case{-1.0f, 0}, Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
        engine::Shader::SetGlobalFloat(GrassBend::CountGlobal, c.Count);
        const auto effectors = GrassBend::Effectors();
        ASSERT_EQ(effectors.size(), c.Effectors) << c.Count;
        if (!effectors.empty()) {
            // A smaller count has to take positions from the start of the array.
            EXPECT_EQ(effectors.front(), positions.front());
        }
    }
    engine::Shader::ResetGlobals();
}

TEST(GrassBendTest, TheDrawListBendsTheGrassBatchesOnly) {
    engine::testing::World world;
    engine::Scene& scene = world.GetScene();
    engine::GameObject& eye = scene.CreateGameObject("Camera");
    eye.GetTransform().SetPosition({0.0f, 2.0f, -10.0f});
    const engine::ViewInfo view = engine::ViewInfo::Of(eye.AddComponent<engine::Camera>(), 1.0f);

    // The defaults repeat the radius and strength of Settings, so the blade one unit from the
    // effector must get 0.25 again.
    auto grassShader = std::make_shared<engine::Shader>(
        "Grass", std::vector<engine::ShaderProperty>{
                     engine::ShaderProperty::Color("_Color"),
                     engine::ShaderProperty::Float(GrassBend::RadiusProperty, 2.0f),
                     engine::ShaderProperty::Float(GrassBend::StrengthProperty, 0.5f)});
    auto grass = std::make_shared<engine::Material>("Grass", grassShader);
    auto stone = std::make_shared<engine::Material>(
        "Stone", std::make_shared<engine::Shader>(
                     "Standard",
                     std::vector<engine::ShaderProperty>{engine::ShaderProperty::Color("_Color")}));
    // All three objects share this mesh, so the material is what sets the stone apart from the
    // grass.
    const engine::MeshPtr blade = engine::PrimitiveMeshes::MakeBlade();
    const auto add = [&](const engine::MaterialPtr& material, glm::vec3 at) {
        engine::GameObject& object = scene.CreateGameObject("Blade");
        object.GetTransform().SetPosition(at);
        object.AddComponent<engine::MeshFilter>().SetMesh(blade);
        object.AddComponent<engine::MeshRenderer>().SetSharedMaterial(material);
    };
    add(grass, {1.0f, 0.0f, 0.0f});   // near the effector
    add(stone, {1.0f, 0.0f, 0.0f});   // as near, but not grass
    add(grass, {10.0f, 0.0f, 0.0f});  // far

    const std::vector<glm::vec4> effectors{{0.0f, 0.0f, 0.0f, 0.0f}};
    engine::Shader::SetGlobalVectorArray(GrassBend::PositionsGlobal, effectors);
    engine::Shader::SetGlobalFloat(GrassBend::CountGlobal, 1.0f);
    engine::SceneDrawList list;
    list.Build(scene, view);
    // The checks below read only what Build stored in the list, so the globals can go now.
    engine::Shader::ResetGlobals();

    // The loop below uses one index for both arrays, which needs a bend for each matrix, grass or
    // not.
    ASSERT_EQ(list.Bends().size(), list.Matrices().size());
    int grassBlades = 0;
    for (const engine::DrawBatch& batch : list.Opaque()) {
        for (int i = batch.First; i < batch.First + batch.Count; ++i) {
            const glm::vec4 bend = list.Bends()[static_cast<std::size_t>(i)];
            // Column 3 of a glm matrix holds the translation. Its x is 1 for the near blade and 10
            // for the far one, so 5 tells them apart.
            const float x = list.Matrices()[static_cast<std::size_t>(i)][3].x;
            if (batch.Kind != engine::ProgramKind::Grass) {
                EXPECT_EQ(bend, glm::vec4(0.0f)) << batch.Mat->Name();
                continue;
            }
            ++grassBlades;
            if (x < 5.0f)
                EXPECT_NEAR(bend.x, 0.25f, 1e-6f) << "pushed away from the effector";
            else
                EXPECT_EQ(bend, glm::vec4(0.0f)) << "too far to bend";
        }
    }
    // Without this count the test would pass even if no batch were marked as grass.
    EXPECT_EQ(grassBlades, 2);
}

}  // namespace
