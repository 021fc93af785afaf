// Strings handed from the page's JavaScript to C++ without a JS-side allocation: the glue leaves
// its answer in Module.qvText and returns its UTF-8 length (negative: no answer).
#pragma once

#include <optional>
#include <string>

namespace engine::web {

/// The text the last glue call left behind, `length` UTF-8 bytes; nothing when `length` < 0.
std::optional<std::string> TakeJsText(int length);

}  // namespace engine::web
