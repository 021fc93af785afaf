#include "platform/web/BrowserRegionNames.h"

#include <emscripten/emscripten.h>

#include "platform/web/JsText.h"

namespace {

// clang-format off
EM_JS(int, qv_region_name, (const char* code), {
    try {
        if (!Module.qvRegionNames)
            Module.qvRegionNames = new Intl.DisplayNames(["en"], {type: "region", fallback: "none"});
        var asked = UTF8ToString(code);
        var name = Module.qvRegionNames.of(asked);
        if (typeof name !== "string" || name === "" || name === asked) return -1;
        Module.qvText = name;
        return lengthBytesUTF8(name);
    } catch (e) {
        return -1;
    }
});
// clang-format on

// Codes ISO 3166 leaves to private use (AA, QM-QZ, XA-XZ, ZZ): the browser names some of them
// ("Unknown Region", "Pseudo-Accents") but no country has them.
bool IsUserAssigned(char first, char second) {
    return (first == 'A' && second == 'A') || (first == 'Q' && second >= 'M') || first == 'X' ||
           (first == 'Z' && second == 'Z');
}

}  // namespace

namespace engine {

std::optional<std::string> BrowserRegionNames::EnglishName(std::string_view regionCode) const {
    if (regionCode.size() != 2)
        return std::nullopt;
    for (const char c : regionCode) {
        if (c < 'A' || c > 'Z')
            return std::nullopt;
    }
    if (IsUserAssigned(regionCode[0], regionCode[1]))
        return std::nullopt;
    const char code[3] = {regionCode[0], regionCode[1], '\0'};
    return web::TakeJsText(qv_region_name(code));
}

}  // namespace engine
