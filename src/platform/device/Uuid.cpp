/*
 * Makes random UUID text and checks the shape of such text. In a browser build the sixteen random
 * bytes are marked and formatted by hand; elsewhere libuuid does both.
 */
#include "platform/device/Uuid.h"

#ifdef __EMSCRIPTEN__
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#else
#include <uuid/uuid.h>
#endif

#include <cctype>

namespace engine {

#ifdef __EMSCRIPTEN__
// The browser's crypto.getRandomValues, through getentropy().
std::string RandomUuid() {
    std::uint8_t id[16];
    if (getentropy(id, sizeof id) != 0)
        throw std::runtime_error("No random source for a UUID");
    // The top four bits become 4 and the rest stay random: 0xff turns into 0x4f.
    id[6] = static_cast<std::uint8_t>((id[6] & 0x0f) | 0x40);  // version 4
    id[8] = static_cast<std::uint8_t>((id[8] & 0x3f) | 0x80);  // RFC 4122 variant
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        // Two digits per byte put the hyphens at text positions 8, 13, 18 and 23.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += Hex[id[i] >> 4];
        text += Hex[id[i] & 0x0f];
    }
    return text;
}
#else
std::string RandomUuid() {
    uuid_t id;
    uuid_generate_random(id);
    // 36 characters and the terminating null.
    char text[37];
    uuid_unparse_lower(id, text);
    return std::string(text, 36);
}
#endif

bool IsUuidText(std::string_view text) {
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        // Upper-case digits pass too, and the version and variant bits are not checked.
        if (hyphen ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace engine
