// The grass program in a hidden window: a blade shades from its root colour to its tip colour,
// and an effector beside it moves its tip away on screen while its root stays put.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/draw/GrassBend.h"
#include "platform/draw/ViewInfo.h"
#include "platform/gl/GlApi.h"
#include "platform/gl/GlSceneRenderer.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "support/GlTestContext.h"
#include "support/TestWorld.h"

namespace {

// Draws one blade twice through the scene renderer and compares the two pictures. The fixture
// builds a camera and a red-to-blue blade; Draw renders them into the current GL context, and
// Index, Colour and MeanColumn turn the bytes read back into colours and positions. The bend is
// driven by shader globals set between the two draws, so the effector is what differs between the
// frames. Side must equal the context size, because the pixel offsets are computed from it.
constexpr int Side = 96;

class GlGrassTest : public ::testing::Test {
protected:
    GlGrassTest() {
        engine::GameObject& eye = _world.GetScene().CreateGameObject("Camera");
        eye.GetTransform().SetPosition({0.0f, 0.0f, -4.0f});
        // The scene owns the component, so this pointer is good only while _world lives.
        _camera = &eye.AddComponent<engine::Camera>();

        auto shader = std::make_shared<engine::Shader>(
            engine::GrassBend::ShaderName,
            std::vector<engine::ShaderProperty>{
                engine::ShaderProperty::Color("_Color"), engine::ShaderProperty::Color("_TipColor"),
                engine::ShaderProperty::Float(engine::GrassBend::RadiusProperty, 3.0f),
                engine::ShaderProperty::Float(engine::GrassBend::StrengthProperty, 1.0f)});
        auto material = std::make_shared<engine::Material>("Grass", shader);
        material->SetColor({1.0f, 0.0f, 0.0f, 1.0f});
        material->SetColor("_TipColor", {0.0f, 0.0f, 1.0f, 1.0f});
        engine::GameObject& blade = _world.GetScene().CreateGameObject("Blade");
        blade.GetTransform().SetPosition({0.0f, -1.0f, 0.0f});
        // The root sits at y = -1 and the height scale is 2, which puts the tip at y = +1 and the
        // middle of the blade level with the camera, near row Side / 2.
        blade.GetTransform().SetLocalScale({0.8f, 2.0f, 0.8f});
        blade.AddComponent<engine::MeshFilter>().SetMesh(engine::PrimitiveMeshes::MakeBlade());
        blade.AddComponent<engine::MeshRenderer>().SetSharedMaterial(material);
    }
    // Shader globals are static and outlive the fixture; left set, the effector of one test would
    // bend grass drawn by the next.
    ~GlGrassTest() override { engine::Shader::ResetGlobals(); }

    std::vector<std::uint8_t> Draw(engine::testing::GlTestContext& gl,
                                   engine::GlSceneRenderer& renderer) {
        glViewport(0, 0, Side, Side);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        engine::RenderStats stats;
        // The aspect of 1 goes with the square viewport; another value would stretch the picture
        // and shift the columns that the test measures.
        const engine::ViewInfo view = engine::ViewInfo::Of(*_camera, 1.0f);
        renderer.RenderOpaque(_world.GetScene(), view, stats);
        renderer.RenderTransparent(_world.GetScene(), view, stats);
        return gl.ReadPixels();
    }

    /// The pixel at column x, row y counted from the bottom (the read-back starts at the top).
    static std::size_t Index(int x, int y) {
        // Four bytes per pixel with the rows flipped: (0, 95) gives offset 0, and (0, 0) gives 95
        // * 96 * 4 = 36480.
        return (static_cast<std::size_t>(Side - 1 - y) * Side + static_cast<std::size_t>(x)) * 4;
    }

    /// Mean column of the drawn pixels in rows [from, to) (row 0 at the bottom), or -1.
    static float MeanColumn(const std::vector<std::uint8_t>& pixels, int from, int to) {
        double sum = 0.0;
        int count = 0;
        for (int y = from; y < to; ++y) {
            for (int x = 0; x < Side; ++x) {
                const std::size_t i = Index(x, y);
                // The background is cleared to black, so a channel sum above 12 marks a pixel as
                // drawn while leaving a little room for rounding.
                if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 12) {
                    sum += x;
                    ++count;
                }
            }
        }
        return count > 0 ? static_cast<float>(sum / count) : -1.0f;
    }

    static std::array<int, 3> Colour(const std::vector<std::uint8_t>& pixels, int x, int y) {
        const std::size_t i = Index(x, y);
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    engine::testing::World _world;
    engine::Camera* _camera = nullptr;
};

TEST_F(GlGrassTest, ABladeShadesToItsTipAndLeansAwayFromAnEffector) {
    QV_REQUIRE_GL_CONTEXT(gl, Side, Side);
    engine::GlSceneRenderer renderer;

    const auto straight = Draw(*gl, renderer);
    // The middle row is 48, so the samples are rows 36 and 64: clearly below and above the middle,
    // yet not at the very ends of the blade.
    const int rootRow = Side / 2 - Side / 8;  // a little above the root (y = -1)
    const int tipRow = Side / 2 + Side / 6;   // near the tip (y = +1)
    const auto root = Colour(straight, Side / 2, rootRow);
    const auto tip = Colour(straight, Side / 2, tipRow);
    EXPECT_GT(root[0], root[2]) << "red at the root";
    EXPECT_GT(tip[2], tip[0]) << "blue towards the tip";
    const float straightTop = MeanColumn(straight, Side / 2, Side);
    const float straightBottom = MeanColumn(straight, 0, Side / 3);
    // MeanColumn gives -1 when no pixel is lit, so an empty picture stops the test here, before
    // anything is compared with it.
    ASSERT_GT(straightTop, 0.0f);
    EXPECT_NEAR(straightTop, Side / 2.0f, 2.0f) << "upright";

    // An effector one unit to the blade's left (-x): the tip goes right, the root stays.
    const std::vector<glm::vec4> effectors{{-1.0f, -1.0f, 0.0f, 0.0f}};
    // The effector is one unit from the root, well within the material's radius of 3. The count
    // set next matches the single entry in this array.
    engine::Shader::SetGlobalVectorArray(engine::GrassBend::PositionsGlobal, effectors);
    engine::Shader::SetGlobalFloat(engine::GrassBend::CountGlobal, 1.0f);
    const auto bent = Draw(*gl, renderer);
    const float bentTop = MeanColumn(bent, Side / 2, Side);
    // The shift must exceed 4 columns, twice the slack allowed for the upright blade, so a small
    // offset in the straight picture cannot pass for a bend.
    EXPECT_GT(bentTop, straightTop + 4.0f) << "the upper half moved right on screen";
    EXPECT_NEAR(MeanColumn(bent, 0, Side / 3), straightBottom, 1.5f) << "the root stays put";
    EXPECT_EQ(engine::gl::TakeErrors(), "");
}

}  // namespace
