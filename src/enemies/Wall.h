// Marks a cover wall (the walls also carry the tag "Wall", which the character's rays read).
#pragma once

#include "platform/core/Component.h"

class Wall final : public engine::Component {};
