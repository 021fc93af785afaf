// Random version-4 UUIDs in their 36-character lower-case text form.
#pragma once

#include <string>
#include <string_view>

namespace engine {

/// A new random UUID, e.g. "3f2a9c1e-7b4d-4e8a-9f10-2c3d4e5f6a7b".
std::string RandomUuid();

/// True for the 36-character form: hexadecimal groups of 8, 4, 4, 4 and 12 joined by hyphens.
bool IsUuidText(std::string_view text);

}  // namespace engine
