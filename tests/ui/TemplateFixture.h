// A test world with tweens and a portrait screen, and builders for the template's windows and
// widgets as an author would lay them out: each window on its own object with a canvas (hidden
// until it opens) and an interaction group.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "WindowStatusLog.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/FixedScreen.h"
#include "platform/render/TrailRenderer.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "support/TestWorld.h"
#include "ui/TutoTrailUI.h"

namespace uitest {

class TemplateFixture : public ::testing::Test {
protected:
    engine::testing::World world;
    engine::Tweens tweens{world};
    engine::FixedScreen screen{1080, 1920};
    StatusLog log;

    void SetUp() override { world.GetPlatform().Screen = &screen; }

    engine::Scene& Scene() { return world.GetScene(); }

    engine::GameObject& MakeRect(const std::string& name, engine::GameObject* parent = nullptr) {
        engine::GameObject& object =
            Scene().CreateGameObject(name, parent ? &parent->GetTransform() : nullptr);
        object.AddComponent<engine::RectTransform>();
        return object;
    }

    template <typename W>
    W& MakeWindow(const std::string& name) {
        engine::GameObject& object = MakeRect(name);
        auto& canvas = object.AddComponent<engine::Canvas>();
        canvas.SetEnabled(false);
        auto& group = object.AddComponent<engine::CanvasGroup>();
        group.SetInteractable(true);
        W& window = object.AddComponent<W>();
        window.SetCanvas(canvas);
        window.SetCanvasGroup(group);
        log.Listen(window, name);
        return window;
    }

    /// A trail widget with its two streaks on child objects.
    KOZ::PrototypeTemplate::TutoTrailUI& MakeTrail(engine::GameObject& parent) {
        engine::GameObject& object = MakeRect("Trail", &parent);
        auto& trail = object.AddComponent<KOZ::PrototypeTemplate::TutoTrailUI>();
        trail.SetOutlineTrail(Scene()
                                  .CreateGameObject("Outline", &object.GetTransform())
                                  .AddComponent<engine::TrailRenderer>());
        trail.SetTrail(Scene()
                           .CreateGameObject("Line", &object.GetTransform())
                           .AddComponent<engine::TrailRenderer>());
        return trail;
    }

    /// Steps whole frames of Dt until at least `seconds` have passed.
    void Wait(float seconds) { world.StepFor(seconds, Dt); }
};

template <typename F>
void ExpectObjectIsNull(F&& call) {
    try {
        call();
        ADD_FAILURE() << "expected std::invalid_argument";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Object is null");
    }
}

}  // namespace uitest
