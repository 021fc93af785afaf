// A steady frame's scene preparation (draw list, trail ribbons, particles, mesh geometry for a
// mesh rebuilt every frame) allocates nothing once its buffers have grown.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/draw/MeshGeometry.h"
#include "platform/draw/ParticleSimulator.h"
#include "platform/draw/SceneDrawList.h"
#include "platform/draw/TrailRibbon.h"
#include "platform/draw/ViewInfo.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/Renderer.h"
#include "platform/render/TrailRenderer.h"
#include "support/CountingNew.h"
#include "support/TestWorld.h"

namespace {

// Runs 120 frames and adds up the heap allocations of the last 60, which must come to zero. Each
// frame moves the streak and steps the world, then rebuilds the cone, emits sparks, steps the
// particles, builds the draw list and the cone's geometry, and refills the ribbon. The list,
// ribbon, simulator and vectors live outside the loop, so the room they gained in the first 60
// frames is still there for the counted ones.
TEST(SceneDrawAllocationTest, SteadyFramesAllocateNothing) {
    engine::testing::World world;
    engine::Scene& scene = world.GetScene();
    engine::GameObject& eye = scene.CreateGameObject("Camera");
    eye.GetTransform().SetPosition({0, 2, -10});
    const engine::ViewInfo view = engine::ViewInfo::Of(eye.AddComponent<engine::Camera>(), 1.0f);

    auto shader = std::make_shared<engine::Shader>(
        "Standard", std::vector<engine::ShaderProperty>{engine::ShaderProperty::Color("_Color")});
    auto solid = std::make_shared<engine::Material>("Solid", shader);
    auto glass = std::make_shared<engine::Material>("Glass", shader);
    glass->SetColor({1, 1, 1, 0.4f});
    const engine::MeshPtr cube = engine::PrimitiveMeshes::MakeBox();
    // More renderers than the list's first room, so it has to grow before the frames counted.
    for (int i = 0; i < 400; ++i) {
        engine::GameObject& object = scene.CreateGameObject("Model");
        object.GetTransform().SetPosition(
            {static_cast<float>(i % 20), 0, static_cast<float>(i / 20)});
        object.AddComponent<engine::MeshFilter>().SetMesh(cube);
        // Every seventh model is glass, 58 of the 400, so the two materials are mixed through the
        // scene instead of coming in two runs.
        object.AddComponent<engine::MeshRenderer>().SetSharedMaterial(i % 7 == 0 ? glass : solid);
    }
    // The cone is the one object whose mesh changes, and it brings the item count to 401. Its mesh
    // stays empty until the first frame fills it.
    engine::GameObject& coneObject = scene.CreateGameObject("Cone");
    auto cone = std::make_shared<engine::Mesh>("Cone");
    coneObject.AddComponent<engine::MeshFilter>().SetMesh(cone);
    coneObject.AddComponent<engine::MeshRenderer>().SetSharedMaterial(glass);
    engine::GameObject& streak = scene.CreateGameObject("Streak");
    auto& trail = streak.AddComponent<engine::TrailRenderer>();
    // With half a second for both trail and sparks, old points and particles leave as new ones
    // arrive, so their numbers level off. The frames before counting have to last longer than
    // that.
    trail.SetTime(0.5f);
    auto& sparks = scene.CreateGameObject("Sparks").AddComponent<engine::ParticleSystem>();
    sparks.SetStartLifetime(0.5f);

    engine::SceneDrawList list;
    engine::TrailRibbon ribbon;
    engine::ParticleSimulator particles;
    std::vector<engine::MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    // Nine vertices and 21 indices, sized once here so that the rebuild in the loop only
    // overwrites them.
    std::vector<glm::vec3> coneVertices(9);
    std::vector<int> coneTriangles(21);
    std::uint64_t allocations = 0;
    for (int frame = 0; frame < 120; ++frame) {
        streak.GetTransform().SetPosition({static_cast<float>(frame) * 0.2f, 1, 0});
        world.Step();
        const bool counted = frame >= 60;
        // Read after the world's own step, so only the scene preparation below is measured.
        const std::uint64_t before = testsupport::HeapAllocations();
        // The game rebuilds the cone each frame with the same counts.
        for (int k = 0; k < 9; ++k)
            coneVertices[static_cast<std::size_t>(k)] = {static_cast<float>(k), 0, frame * 0.01f};
        // A fan of seven triangles around vertex 0: k = 0, 1, 2 gives 0, 1, 2, and k = 18, 19, 20
        // gives 0, 7, 8. The highest index, 8, is the last of the nine vertices.
        for (int k = 0; k < 21; ++k)
            coneTriangles[static_cast<std::size_t>(k)] =
                (k % 3 == 0) ? 0 : 1 + (k / 3) + (k % 3) - 1;
        cone->SetVertices(coneVertices);
        cone->SetTriangles(coneTriangles);
        sparks.Emit(20);
        particles.Step(scene, world.DefaultDt);
        list.Build(scene, view);
        engine::BuildMeshGeometry(*cone, vertices, indices);
        // The ribbon is emptied and filled again each frame, so Clear has to keep its room or
        // Append would allocate every time.
        ribbon.Clear();
        ribbon.Append(trail, view, glm::vec4(1.0f));
        if (counted)
            allocations += testsupport::HeapAllocations() - before;
    }

    EXPECT_EQ(allocations, 0u);
    // What was counted did the work.
    EXPECT_EQ(list.ItemCount(), 401);
    EXPECT_GT(ribbon.PointCount(), 10);
    // At 20 sparks a frame, more than 400 alive means that over 20 frames' worth overlap at the
    // end.
    EXPECT_GT(particles.Particles().size(), 400u);
}

}  // namespace
