// An interface event system for input tests: one rectangular button in screen pixels, hit-tested
// against the mouse pointer or a finger's current position in the world's input.
#pragma once

#include <glm/vec2.hpp>

#include "platform/core/Input.h"
#include "platform/core/PointerOverUi.h"
#include "platform/core/World.h"

namespace quorvane_test {

class FakePointerOverUi final : public engine::IPointerOverUi {
public:
    FakePointerOverUi(engine::World& world, glm::vec2 buttonMin, glm::vec2 buttonMax)
        : _world(world), _min(buttonMin), _max(buttonMax) {}

    bool HasEventSystem() const override {
        ++HasEventSystemCalls;
        return EventSystemPresent;
    }
    bool IsPointerOverUi(int fingerIdOrMinusOne) const override {
        LastFingerAsked = fingerIdOrMinusOne;
        const engine::Input& input = _world.GetInput();
        glm::vec2 p = input.PointerPosition();
        if (fingerIdOrMinusOne >= 0) {
            bool found = false;
            for (const engine::Touch& t : input.Touches()) {
                if (t.FingerId == fingerIdOrMinusOne) {
                    p = t.Position;
                    found = true;
                }
            }
            if (!found)
                return false;
        }
        return p.x >= _min.x && p.x <= _max.x && p.y >= _min.y && p.y <= _max.y;
    }

    bool EventSystemPresent = true;
    mutable int HasEventSystemCalls = 0;
    mutable int LastFingerAsked = -2;

private:
    engine::World& _world;
    glm::vec2 _min;
    glm::vec2 _max;
};

}  // namespace quorvane_test
