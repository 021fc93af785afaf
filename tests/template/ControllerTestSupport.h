// Scene set-up shared by the input controller tests: a 1080 x 1920 screen, an interface button
// in the lower left corner, InputWrapper attached to the world, and a host component.
#pragma once

#include "platform/core/Component.h"
#include "platform/render/FixedScreen.h"
#include "support/TestWorld.h"
#include "template/FakePointerOverUi.h"
#include "template/InputWrapper.h"

namespace quorvane_test {

struct RoutineHost : engine::Component {};

struct ControllerScene {
    ControllerScene() {
        world.GetPlatform().Screen = &screen;
        world.GetPlatform().PointerOverUi = &ui;
        KOZ::PrototypeTemplate::InputWrapper::SetWorld(&world);
    }

    engine::testing::World world;
    engine::FixedScreen screen{1080, 1920};
    /// The button: x 0..200, y 0..100.
    FakePointerOverUi ui{world, {0.0f, 0.0f}, {200.0f, 100.0f}};
    RoutineHost& host = world.GetScene().CreateGameObject("Host").AddComponent<RoutineHost>();
};

}  // namespace quorvane_test
