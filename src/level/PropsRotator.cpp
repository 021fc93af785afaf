/*
 * Scales the speed by frame time, making the turn independent of frame rate.
 */
#include "level/PropsRotator.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

void PropsRotator::Update() {
    GetTransform().Rotate(_speed * GetTime().deltaTime(), engine::Space::Self);
}
