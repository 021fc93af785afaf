// Marks one child of the ambiance manager: a theme's scenery, shown while the preset's ambiance
// with this tag is the level's.
#pragma once

#include <string>

#include "platform/core/Component.h"

class Ambiance final : public engine::Component {
public:
    /// The Tag of an ambiance of the run-time preset.
    std::string AmbianceTag;
};
