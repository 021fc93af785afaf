// Screenshots: an RGBA8 picture written as a PNG file, atomically (the old file or the new one,
// never half of one).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace engine {

/// Writes `rgba` (width * height * 4 bytes, top row first) to `path`. Throws std::runtime_error
/// naming the file when the size does not match the pixels, encoding fails or the file cannot be
/// written; a failed write leaves no file behind.
void WritePng(const std::filesystem::path& path, int width, int height,
              std::span<const std::uint8_t> rgba);

}  // namespace engine
