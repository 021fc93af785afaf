/*
 * Adds axis times speed times frame time: y axis at speed 90 gains 45 degrees in half a second.
 */
#include "level/RotatingBehavior.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

void RotatingBehavior::Update() {
    engine::Transform& t = GetTransform();
    t.SetEulerAngles(t.EulerAngles() + _rotationAxis * (_rotationSpeed * GetTime().deltaTime()));
}
