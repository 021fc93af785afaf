/*
 * Moves the pending glue answer into a C++ string and clears it, so it can be taken once.
 */
#include "platform/web/JsText.h"

#include <emscripten/emscripten.h>

namespace engine::web {

namespace {

// clang-format off
EM_JS(void, qv_take_text, (char* out, int capacity), {
    stringToUTF8(Module.qvText || "", out, capacity);
    Module.qvText = undefined;
});
// clang-format on

}  // namespace

std::optional<std::string> TakeJsText(int length) {
    if (length < 0)
        return std::nullopt;
    // stringToUTF8 also writes a closing NUL: "GB" needs 3 bytes, then shrinks to 2.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    qv_take_text(text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace engine::web
