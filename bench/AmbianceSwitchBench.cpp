// Switching the level ambiance: the shipped preset (every material it drives) alternating between
// two ambiances, instanced, with AmbientRenderer objects whose own material instances already
// exist and the themes' scenery in the scene. Reports the time per switch and the heap
// allocations per switch, which should be none once the instances exist.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "CountingAllocator.h"
#include "ambiance/AmbianceThemes.h"
#include "app/GameScene.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Renderer.h"
#include "template/AmbientPreset.h"
#include "template/AmbientRenderer.h"

#ifndef QV_ASSETS_DIR
#error "QV_ASSETS_DIR must name the repository's assets folder"
#endif

namespace {

void BM_AmbianceSwitchInstanced(benchmark::State& state) {
    const auto content = GameContent::Load(QV_ASSETS_DIR);
    const KOZ::PrototypeTemplate::AmbientPreset& preset = *content->AmbiancePreset;
    engine::NullLog log;
    engine::Platform platform;
    platform.Log = &log;
    engine::World world(platform);
    engine::Scene& scene = world.GetScene();

    engine::GameObject& cameraObject = scene.CreateGameObject("Camera");
    cameraObject.SetTag(engine::Camera::MainCameraTag);
    cameraObject.AddComponent<engine::Camera>();
    engine::GameObject& holder = scene.CreateGameObject("Ambiances");
    content->Themes->BuildChildren(scene, holder.GetTransform());
    // Objects with their own instance of each driven material, as a level's arrow strips are.
    const auto renderers = static_cast<int>(state.range(0));
    for (int i = 0; i < renderers; ++i) {
        engine::GameObject& object = scene.CreateGameObject("Instanced");
        object.AddComponent<engine::MeshRenderer>().SetSharedMaterial(
            preset.Materials[static_cast<std::size_t>(i) % preset.Materials.size()]);
        object.AddComponent<KOZ::PrototypeTemplate::AmbientRenderer>();
    }
    // Warm-up: the first instanced switch makes the renderers' instances.
    preset.Active(0, true, scene);
    preset.Active(1, true, scene);

    int target = 0;
    const auto before = static_cast<long long>(bench::AllocationCount());
    for (auto _ : state) {
        benchmark::DoNotOptimize(preset.Active(target, true, scene));
        target ^= 1;
    }
    const auto allocations = static_cast<long long>(bench::AllocationCount()) - before;
    state.counters["allocs_per_switch"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["materials"] = static_cast<double>(preset.Materials.size());
    state.counters["objects"] = static_cast<double>(scene.ObjectCount());
    if (allocations != 0) {
        bench::AddSummaryLine("BM_AmbianceSwitchInstanced/" + std::to_string(renderers) + ": " +
                              std::to_string(allocations) + " heap allocations over " +
                              std::to_string(state.iterations()) + " switches");
    }
}
BENCHMARK(BM_AmbianceSwitchInstanced)->Arg(16)->Arg(256);

}  // namespace
