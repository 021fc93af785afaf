// Marks a grass blade object, so that the grass pool can hand blades out by type.
#pragma once

#include "platform/core/Component.h"

class GrassBlade final : public engine::Component {};
