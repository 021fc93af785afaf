// The one RGBA8 picture the interface draws from: glyphs and sprites share it, so a whole canvas
// is one draw call. Premultiplied white: every channel holds the coverage.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

struct AtlasImage {
    int Width = 0;
    int Height = 0;
    /// Width * Height * 4 bytes, row 0 first (v = 0 is row 0).
    std::vector<std::uint8_t> Rgba;

    AtlasImage() = default;
    AtlasImage(int width, int height)
        : Width(width),
          Height(height),
          Rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0) {}

    /// Puts a coverage value (0..255) at a pixel as premultiplied white.
    void SetCoverage(int x, int y, std::uint8_t coverage) {
        std::uint8_t* p = &Rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) +
                                 static_cast<std::size_t>(x)) *
                                4];
        p[0] = p[1] = p[2] = p[3] = coverage;
    }
};

/// A rectangle of the atlas in texture coordinates.
struct AtlasUv {
    float U0 = 0.0f;
    float V0 = 0.0f;
    float U1 = 0.0f;
    float V1 = 0.0f;
};

}  // namespace engine
