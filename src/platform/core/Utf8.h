// Reading UTF-8 one sequence at a time, for the checks and excerpts of text that came from
// outside the program.
#pragma once

#include <cstddef>
#include <string_view>

namespace engine::utf8 {

/// The length of the well-formed UTF-8 sequence that starts at byte `i` of `text` (1 to 4), or
/// 0 when none does: a stray or cut sequence, an overlong form, a UTF-16 surrogate or a value
/// past U+10FFFF.
inline std::size_t SequenceLength(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80)
        return 1;
    if (c < 0xC2 || c > 0xF4)
        return 0;
    const std::size_t length = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 0;
    }
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) ||
        (c == 0xF0 && second < 0x90) || (c == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

}  // namespace engine::utf8
