// The scene renderer's CPU time and draw calls for a frame of 300 cubes in three materials,
// instanced batches against one draw per renderer. Draws into a hidden window (run under
// xvfb-run where there is no display); the GPU is waited for outside the timed part.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/draw/RenderStats.h"
#include "platform/draw/SceneDrawList.h"
#include "platform/draw/ViewInfo.h"
#include "platform/gl/GlApi.h"
#include "platform/gl/GlSceneRenderer.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/Renderer.h"
#include "support/GlTestContext.h"
#include "support/TestWorld.h"

namespace {

// Divides evenly by kMaterials, so each material ends up on exactly 100 cubes.
constexpr int kCubes = 300;
constexpr int kMaterials = 3;

/// The camera and the cubes; returns the camera's view.
engine::ViewInfo BuildCubes(engine::Scene& scene) {
    engine::GameObject& eye = scene.CreateGameObject("Camera");
    eye.GetTransform().SetPosition({0.0f, 8.0f, -20.0f});
    eye.GetTransform().SetEulerAngles({20.0f, 0.0f, 0.0f});
    // Taken only after the camera has been placed and tilted. The 0.5625 is 540 / 960, the two
    // sizes BM_SceneRender300Cubes asks its context for, so change them together.
    const engine::ViewInfo view = engine::ViewInfo::Of(eye.AddComponent<engine::Camera>(), 0.5625f);

    auto shader = std::make_shared<engine::Shader>(
        "Standard", std::vector<engine::ShaderProperty>{engine::ShaderProperty::Color("_Color")});
    std::vector<engine::MaterialPtr> materials;
    // The materials share one shader and differ only in the red part of their colour: about 0.3,
    // 0.6 and 0.9.
    for (int m = 0; m < kMaterials; ++m) {
        materials.push_back(std::make_shared<engine::Material>("M" + std::to_string(m), shader));
        materials.back()->SetColor({0.3f * static_cast<float>(m + 1), 0.5f, 0.4f, 1.0f});
    }
    const engine::MeshPtr cube = engine::PrimitiveMeshes::MakeBox();
    for (int i = 0; i < kCubes; ++i) {
        engine::GameObject& object = scene.CreateGameObject("Cube");
        // Ten cubes to a row and thirty rows, two units apart: x runs from -9 to 9 and z from 0 to
        // 58. Cube 47 lands at x = 7 * 2 - 9 = 5 and z = 4 * 2 = 8.
        object.GetTransform().SetPosition(
            {static_cast<float>(i % 10) * 2.0f - 9.0f, 0.0f, static_cast<float>(i / 10) * 2.0f});
        object.AddComponent<engine::MeshFilter>().SetMesh(cube);
        // Materials alternate from one cube to the next, so cubes that share a material are never
        // neighbours in creation order and the grouping has real work to do.
        object.AddComponent<engine::MeshRenderer>().SetSharedMaterial(
            materials[static_cast<std::size_t>(i % kMaterials)]);
    }
    return view;
}

/// The GL-free part alone: walking the scene, sorting and grouping.
void BM_SceneDrawList300Cubes(benchmark::State& state) {
    engine::testing::World world;
    const engine::ViewInfo view = BuildCubes(world.GetScene());
    engine::SceneDrawList list;
    for (auto _ : state) {
        list.Build(world.GetScene(), view);
        benchmark::DoNotOptimize(list.Opaque().data());
    }
    // The scene does not change between iterations, so the size left by the last Build stands for
    // them all.
    state.counters["batches"] = static_cast<double>(list.Opaque().size());
}

// The context is declared before the renderer, and locals are destroyed in reverse order, so it
// outlives the renderer.
void BM_SceneRender300Cubes(benchmark::State& state) {
    std::string whyNot;
    auto gl = engine::testing::GlTestContext::TryCreate(540, 960, whyNot);
    if (!gl) {
        state.SkipWithError(("no OpenGL context: " + whyNot).c_str());
        return;
    }
    engine::testing::World world;
    engine::Scene& scene = world.GetScene();
    const engine::ViewInfo view = BuildCubes(scene);

    engine::GlSceneRenderer renderer;
    // Argument 1 measures batching and argument 0 one draw per renderer, over the same scene.
    renderer.SetBatching(state.range(0) != 0);
    engine::RenderStats stats;
    glViewport(0, 0, gl->Width(), gl->Height());
    for (auto _ : state) {
        state.PauseTiming();
        // Waits, with the timer paused, for the previous frame's GPU work, so that a backlog
        // cannot stall the timed calls below.
        glFinish();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Reset each frame, so the counters after the loop describe one frame and not a sum over
        // iterations.
        stats.Reset();
        state.ResumeTiming();
        renderer.RenderOpaque(scene, view, stats);
        renderer.RenderTransparent(scene, view, stats);
    }
    glFinish();
    state.counters["draw_calls"] = stats.DrawCalls;
    state.counters["objects"] = stats.MeshObjects;
    state.SetLabel(state.range(0) != 0 ? "batched" : "one draw per renderer");
}

BENCHMARK(BM_SceneDrawList300Cubes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneRender300Cubes)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
