// A steady frame of the scene renderer (opaque cubes, see-through cones rebuilt every frame, a
// trail, particles, a skybox) allocates nothing on our heap once its buffers have grown.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/draw/RenderStats.h"
#include "platform/draw/ViewInfo.h"
#include "platform/gl/GlApi.h"
#include "platform/gl/GlSceneRenderer.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/render/TrailRenderer.h"
#include "support/CountingNew.h"
#include "support/GlTestContext.h"
#include "support/TestWorld.h"

namespace {

// Renders 90 frames of one mixed scene and requires that the last 45 make no heap allocation. Each
// frame moves the trail, steps the world and refills the cone's points, then reads the allocation
// counter, and after that hands the cone its new data, emits and steps particles and runs both
// render passes. The first 45 frames give caches and buffers time to reach their lasting size. The
// figures of the last frame are checked as well, so that a zero cannot come from frames that drew
// nothing.
TEST(GlSceneAllocationTest, SteadyFramesAllocateNothing) {
    QV_REQUIRE_GL_CONTEXT(gl, 64, 64);
    engine::testing::World world;
    engine::Scene& scene = world.GetScene();
    engine::GameObject& eye = scene.CreateGameObject("Camera");
    eye.GetTransform().SetPosition({0, 3, -12});
    auto& camera = eye.AddComponent<engine::Camera>();

    auto shader = std::make_shared<engine::Shader>(
        "Standard",
        std::vector<engine::ShaderProperty>{engine::ShaderProperty::Color("_Color"),
                                            engine::ShaderProperty::Texture("_MainTex")});
    auto solid = std::make_shared<engine::Material>("Solid", shader);
    solid->SetMainTexture(engine::Texture::Checker("Checker", 8, 2, {1, 1, 1, 1}, {0, 0, 0, 1}));
    auto glass = std::make_shared<engine::Material>("Glass", shader);
    // Uses the same shader as the solid material; the alpha of 0.4 is what makes the cone
    // see-through.
    glass->SetColor({1, 1, 0, 0.4f});
    engine::RenderSettings::SetSkybox(std::make_shared<engine::Material>("Sky", shader));
    engine::RenderSettings::SetFog(true);
    const engine::MeshPtr cube = engine::PrimitiveMeshes::MakeBox();
    for (int i = 0; i < 300; ++i) {
        engine::GameObject& object = scene.CreateGameObject("Cube");
        // Rows of 15 cubes: i = 17 lands at x = 2, z = 1. They share one mesh and one material.
        object.GetTransform().SetPosition(
            {static_cast<float>(i % 15), 0, static_cast<float>(i / 15)});
        object.AddComponent<engine::MeshFilter>().SetMesh(cube);
        object.AddComponent<engine::MeshRenderer>().SetSharedMaterial(solid);
    }
    auto cone = std::make_shared<engine::Mesh>("Cone");
    engine::GameObject& coneObject = scene.CreateGameObject("Cone");
    coneObject.AddComponent<engine::MeshFilter>().SetMesh(cone);
    coneObject.AddComponent<engine::MeshRenderer>().SetSharedMaterial(glass);
    engine::GameObject& streak = scene.CreateGameObject("Streak");
    streak.AddComponent<engine::TrailRenderer>();
    auto& sparks = scene.CreateGameObject("Sparks").AddComponent<engine::ParticleSystem>();
    // Particles have to expire during the run; otherwise their number, and the room they need,
    // would keep growing after the warm-up.
    sparks.SetStartLifetime(0.5f);

    engine::GlSceneRenderer renderer;
    std::vector<glm::vec3> coneVertices(5);
    // A fan of three triangles around vertex 0, using all five vertices.
    const int coneTriangles[] = {0, 1, 2, 0, 2, 3, 0, 3, 4};
    std::uint64_t allocations = 0;
    engine::RenderStats stats;
    for (int frame = 0; frame < 90; ++frame) {
        streak.GetTransform().SetPosition({static_cast<float>(frame) * 0.2f, 1, 0});
        world.Step();
        for (int k = 0; k < 5; ++k)
            coneVertices[static_cast<std::size_t>(k)] = {static_cast<float>(k), 0, frame * 0.01f};
        // Read after the world step and the refill above, so that allocations made there are not
        // charged to the renderer.
        const std::uint64_t before = testsupport::HeapAllocations();
        cone->SetVertices(coneVertices);
        cone->SetTriangles(coneTriangles);
        sparks.Emit(10);
        // Cleared in each frame, so after the loop the figures describe frame 89 alone.
        stats.Reset();
        renderer.StepParticles(scene, world.DefaultDt);
        const engine::ViewInfo view = engine::ViewInfo::Of(camera, 1.0f);
        renderer.RenderOpaque(scene, view, stats);
        renderer.RenderTransparent(scene, view, stats);
        if (frame >= 45)
            allocations += testsupport::HeapAllocations() - before;
    }

    EXPECT_EQ(allocations, 0u);
    // The frames counted drew everything and uploaded the cone each time.
    EXPECT_EQ(stats.MeshObjects, 301);
    // The cubes' mesh was uploaded in an earlier frame, which leaves the cone as the one upload.
    // The 301 objects are the 300 cubes and the cone.
    EXPECT_EQ(stats.MeshUploads, 1);
    EXPECT_GT(stats.TrailPoints, 10);
    EXPECT_GT(stats.Particles, 100);
    EXPECT_EQ(engine::gl::TakeErrors(), "");
}

}  // namespace
