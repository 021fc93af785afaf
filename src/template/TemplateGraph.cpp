/*
 * Holds one live graph in a file-level reference and gates access to it with an initialized flag.
 * Awake must register a graph before Init builds its services; after that the static accessors
 * reach them through Get, which throws if either step is missing. DestroyGraph clears the flag,
 * and the next graph's Awake starts the cycle again.
 */
#include "template/TemplateGraph.h"

#include <stdexcept>

#include "kits/basekit/devices/DeviceManager.h"
#include "kits/basekit/devices/DeviceModule.h"
#include "kits/basekit/marketdistributions/MarketDistributionBehaviour.h"
#include "kits/basekit/utils/Precondition.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Platform.h"
#include "platform/core/Scene.h"
#include "platform/core/StaticState.h"
#include "template/GameCoordinatorImpl.h"

namespace KOZ::PrototypeTemplate {

namespace {
engine::Ref<TemplateGraph> s_instance;
bool s_initDone = false;

// Registers a callback that clears both statics, so that no graph or flag carries over once it has
// run.
const bool s_registered =
    engine::StaticState::Register("KOZ::PrototypeTemplate::TemplateGraph", [] {
        s_instance.Reset();
        s_initDone = false;
    });
}  // namespace

TemplateGraph::TemplateGraph() {
    (void)s_registered;
}
TemplateGraph::~TemplateGraph() = default;

TemplateGraph* TemplateGraph::Live() {
    TemplateGraph* graph = s_instance.Get();
    // A graph marked for destruction counts as gone even while its object still exists, so a
    // successor can register at once.
    if (graph == nullptr || graph->IsMarkedForDestroy())
        return nullptr;
    return graph;
}

void TemplateGraph::Awake() {
    TemplateGraph* live = Live();
    if (live == nullptr) {
        s_instance = engine::Ref<TemplateGraph>(this);
        // A graph replacing a destroyed one starts uninitialized.
        s_initDone = false;
    } else if (live != this) {
        // The duplicate leaves here, before its object would be kept across scene loads.
        GetScene().Destroy(GetGameObject());
        return;
    }
    GetScene().DontDestroyOnLoad(GetGameObject());
    if (auto* app = GetPlatform().Application)
        app->SetTargetFrameRate(60);
}

void TemplateGraph::SetMarketDistributionBehaviour(
    Kit::BaseKit::MarketDistributions::MarketDistributionBehaviour& m) {
    _marketDistributionBehaviour =
        engine::Ref<Kit::BaseKit::MarketDistributions::MarketDistributionBehaviour>(m);
}

void TemplateGraph::Init() {
    if (s_initDone)
        throw std::runtime_error(AlreadyInitMessage);
    TemplateGraph* graph = Live();
    if (graph == nullptr)
        throw std::runtime_error(NotInstantiatedMessage);
    auto* market = graph->_marketDistributionBehaviour.Get();
    Kit::BaseKit::Utils::Precondition::CheckNotNull(market);

    graph->_deviceManager =
        Kit::BaseKit::Devices::DeviceModule().ProvideDeviceManager(graph->GetPlatform());
    // The market check needs the device manager, so the manager is built first.
    market->Init(*graph->_deviceManager);
    graph->_gameCoordinator = std::make_unique<GameCoordinatorImpl>();
    // Set last: if a step above throws, the graph stays uninitialized and Init can be called
    // again.
    s_initDone = true;
}

TemplateGraph& TemplateGraph::Get() {
    TemplateGraph* graph = Live();
    if (graph == nullptr)
        throw std::runtime_error(NotInstantiatedMessage);
    if (!s_initDone)
        throw std::runtime_error(NotReadyMessage);
    return *graph;
}

Kit::BaseKit::MarketDistributions::MarketDistributionBehaviour&
TemplateGraph::MarketDistributionBehaviour() {
    return *Get()._marketDistributionBehaviour;
}

Kit::BaseKit::Devices::DeviceManager& TemplateGraph::DeviceManager() {
    return *Get()._deviceManager;
}

IGameCoordinator& TemplateGraph::GameCoordinator() {
    return *Get()._gameCoordinator;
}

IGameCoordinator* TemplateGraph::ReadyCoordinator() {
    TemplateGraph* graph = Live();
    return graph != nullptr && s_initDone ? graph->_gameCoordinator.get() : nullptr;
}

void TemplateGraph::DestroyGraph() {
    // A graph that is registered but not yet initialized is left alone.
    if (!s_initDone)
        return;
    if (TemplateGraph* graph = Live())
        graph->GetScene().Destroy(graph->GetGameObject());
    // Cleared even when no live graph remains, so that a stale flag does not make the next Init
    // throw.
    s_initDone = false;
}

}  // namespace KOZ::PrototypeTemplate
