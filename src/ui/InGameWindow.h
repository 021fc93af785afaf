// The in-game window: the life hearts, shown for the whole of a level's play.
#pragma once

#include "platform/core/Ref.h"
#include "ui/PlayerLifeUI.h"
#include "ui/WindowImpl.h"

class InGameWindow : public KOZ::PrototypeTemplate::WindowImpl {
public:
    static constexpr float ScaleDuration = 0.2f;

    /// Base Init, then the hearts start at scale 0 and are made.
    void Init() override;

    PlayerLifeUI& GetPlayerLifeUI() const { return *_playerLifeUi; }

    // Authored reference.
    void SetPlayerLifeUI(PlayerLifeUI& ui) { _playerLifeUi = ui; }

protected:
    /// Opened at once; the hearts grow in.
    void OpenInternal() override;
    /// The hearts shrink away, then Closed.
    void CloseInternal() override;

private:
    engine::Ref<PlayerLifeUI> _playerLifeUi;
};
