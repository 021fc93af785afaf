// The level window: the level numbers and progress bar at the top of the screen, sliding down
// when it opens and up when it closes.
#pragma once

#include "platform/core/Ref.h"
#include "ui/LevelProgressUI.h"
#include "ui/WindowImpl.h"

namespace KOZ::PrototypeTemplate {

class ILevel;

class LevelWindow : public WindowImpl {
public:
    /// Anchored y of the widget before the first opening.
    static constexpr float StartY = 350.0f;
    /// Anchored y the widget closes to (not back to StartY).
    static constexpr float ClosedY = 300.0f;
    static constexpr float OpenDuration = 0.35f;
    static constexpr float CloseDuration = 0.2f;

    using WindowImpl::Init;
    /// Refuses a null level ("Object is null") before anything changes; then the base Init, and
    /// the widget shows the level.
    void Init(ILevel* level);

    ILevel* Level() const { return _level; }
    LevelProgressUI& GetLevelProgressUI() const { return *_levelProgressUI; }

    // Authored reference.
    void SetLevelProgressUI(LevelProgressUI& ui) { _levelProgressUI = ui; }

protected:
    void OpenInternal() override;
    void CloseInternal() override;

private:
    engine::Ref<LevelProgressUI> _levelProgressUI;
    ILevel* _level = nullptr;
};

}  // namespace KOZ::PrototypeTemplate
