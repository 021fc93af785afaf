// The tutorial window: a panel with a pointing hand that pulses, shown at each level start until
// the first hold of the screen.
#pragma once

#include "platform/core/Ref.h"
#include "platform/ui/RectTransform.h"
#include "ui/WindowImpl.h"

class TutorialWindow : public KOZ::PrototypeTemplate::WindowImpl {
public:
    static constexpr float ScaleDuration = 0.2f;
    /// The hand's pulse: a punch of its scale by this on every axis, over PulseDuration.
    static constexpr float PulsePunch = -0.3f;
    static constexpr float PulseDuration = 0.5f;

    /// Base Init, then the panel starts at scale 0.
    void Init() override;

    engine::RectTransform& HandTransform() const { return *_handTransform; }
    engine::RectTransform& TutoRect() const { return *_tutoRect; }

    // Authored references.
    void SetHandTransform(engine::RectTransform& hand) { _handTransform = hand; }
    void SetTutoRect(engine::RectTransform& panel) { _tutoRect = panel; }

protected:
    /// Opened at once; the panel grows in, then the hand pulses until the next closing.
    void OpenInternal() override;
    /// The hand stops; the panel shrinks away, then Closed.
    void CloseInternal() override;

private:
    engine::Ref<engine::RectTransform> _handTransform;
    engine::Ref<engine::RectTransform> _tutoRect;
};
