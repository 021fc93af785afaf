// A system that another library plugs into a fixed place of the frame (physics, tweens, render,
// per-frame polling of services). The World knows only this interface.
#pragma once

namespace engine {

class World;

class IFrameStage {
public:
    virtual ~IFrameStage() = default;
    /// Runs the stage for one frame; `dt` is the frame's game seconds (render: real seconds).
    virtual void Step(World& world, float dt) = 0;
};

/// The slots of World::Tick that other libraries fill.
enum class FrameStageSlot {
    Physics,  ///< stage 3: bodies integrate, trigger contacts are sent
    Tweens,   ///< stage 6: value animations advance
    Render,   ///< stage 9: draw and present (desktop only)
};

}  // namespace engine
