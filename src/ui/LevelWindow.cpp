/*
 * Slides the level widget by its anchored y and reports Opened or Closed to the base window only
 * when the slide completes. The first opening travels from 350 to 0, a reopening after a full
 * close from 300 to 0.
 */
#include "ui/LevelWindow.h"

#include "kits/basekit/utils/Precondition.h"
#include "platform/core/GameObject.h"
#include "platform/tween/Tweens.h"
#include "template/ILevel.h"

namespace KOZ::PrototypeTemplate {

void LevelWindow::Init(ILevel* level) {
    Kit::BaseKit::Utils::Precondition::CheckNotNull(level);
    WindowImpl::Init();
    _level = level;
    _levelProgressUI->Init(level);
    _levelProgressUI->Rect().SetAnchoredPositionY(StartY);
}

void LevelWindow::OpenInternal() {
    engine::Tweens& tweens = GetTweens();
    const void* id = &GetGameObject();
    tweens.Kill(id);
    const engine::Ref<LevelWindow> self(this);
    tweens.AnchorPosY(_levelProgressUI->Rect(), 0.0f, OpenDuration).SetId(id).OnComplete([self] {
        if (LevelWindow* window = self.Get())
            window->WindowOpened();
    });
}

void LevelWindow::CloseInternal() {
    engine::Tweens& tweens = GetTweens();
    const void* id = &GetGameObject();
    // Both slides share this id: an opening still running would otherwise pull the same y towards
    // 0 while this one pulls it to 300.
    tweens.Kill(id);
    const engine::Ref<LevelWindow> self(this);
    tweens.AnchorPosY(_levelProgressUI->Rect(), ClosedY, CloseDuration)
        .SetId(id)
        .OnComplete([self] {
            if (LevelWindow* window = self.Get())
                window->WindowClosed();
        });
}

}  // namespace KOZ::PrototypeTemplate
