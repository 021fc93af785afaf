// The template's service graph: one component in the first scene that survives scene loads and
// owns the device manager, the market distribution check and the game coordinator, reached
// through static accessors.
#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "template/IGameCoordinator.h"

namespace KOZ::Kit::BaseKit {
namespace Devices {
class DeviceManager;
}
namespace MarketDistributions {
class MarketDistributionBehaviour;
}
}  // namespace KOZ::Kit::BaseKit

namespace KOZ::PrototypeTemplate {

class TemplateGraph final : public engine::Component {
public:
    static constexpr const char* AlreadyInitMessage = "TemplateGraph already Init";
    static constexpr const char* NotInstantiatedMessage =
        "TemplateGraph not instanciated. The TemplateGraph must be attached to a game object of "
        "the very first scene of the app.";
    static constexpr const char* NotReadyMessage =
        "TemplateGraph not ready. You should init the TemplateGraph first.";

    TemplateGraph();
    ~TemplateGraph() override;

    /// The creation hook: registers the graph (a second one destroys its own object), keeps its
    /// object across scene loads and asks for 60 frames per second.
    void Awake() override;

    /// Authored reference to the market distribution component that Init checks.
    void SetMarketDistributionBehaviour(
        Kit::BaseKit::MarketDistributions::MarketDistributionBehaviour& m);

    /// Builds the graph: device manager, market distribution check, coordinator.
    static void Init();
    /// The initialized graph; throws when there is none or it is not initialized.
    static TemplateGraph& Get();
    static Kit::BaseKit::MarketDistributions::MarketDistributionBehaviour&
    MarketDistributionBehaviour();
    static Kit::BaseKit::Devices::DeviceManager& DeviceManager();
    static IGameCoordinator& GameCoordinator();
    /// The initialized graph's coordinator, or nullptr while there is none (diagnostics).
    static IGameCoordinator* ReadyCoordinator();
    /// Destroys the initialized graph's object so that a new graph can take its place.
    static void DestroyGraph();

private:
    static TemplateGraph* Live();

    engine::Ref<Kit::BaseKit::MarketDistributions::MarketDistributionBehaviour>
        _marketDistributionBehaviour;
    std::unique_ptr<Kit::BaseKit::Devices::DeviceManager> _deviceManager;
    std::unique_ptr<IGameCoordinator> _gameCoordinator;
};

}  // namespace KOZ::PrototypeTemplate
