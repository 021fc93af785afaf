/*
 * Stores pixels row by row in one vector and raises a version number on each write. GetPixel and
 * SetPixel share IndexOf for bounds and position; the factories build on the constructor and
 * ToPixel.
 */
#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace engine {

Texture::Texture(std::string name, int width, int height, Pixel fill)
    : _name(std::move(name)), _width(width), _height(height) {
    // Checked before the multiplication below, where a negative side would turn into a huge
    // unsigned size.
    if (width < 1 || height < 1) {
        throw std::invalid_argument("texture '" + _name + "' needs a size of at least 1x1, got " +
                                    std::to_string(width) + "x" + std::to_string(height));
    }
    _pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
}

std::size_t Texture::IndexOf(int x, int y) const {
    // Each axis is checked by itself: at width 4, (4, 0) would otherwise give index 4, which is
    // pixel (0, 1).
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") is outside texture '" + _name + "'");
    }
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) +
           static_cast<std::size_t>(x);
}

Texture::Pixel Texture::GetPixel(int x, int y) const {
    return _pixels[IndexOf(x, y)];
}

void Texture::SetPixel(int x, int y, Pixel value) {
    // IndexOf throws before anything changes, so a failed write leaves the version alone.
    _pixels[IndexOf(x, y)] = value;
    ++_version;
}

void Texture::Fill(Pixel value) {
    std::fill(_pixels.begin(), _pixels.end(), value);
    ++_version;
}

Texture::Pixel Texture::ToPixel(const glm::vec4& colour) {
    auto channel = [](float v) {
        // NaN is handled apart because clamp would pass it through to lround, which has no defined
        // result for it.
        const float clamped = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
        // Halves round away from zero: 0.5 gives 127.5, stored as 128.
        return static_cast<std::uint8_t>(std::lround(clamped * 255.0f));
    };
    return Pixel(channel(colour.r), channel(colour.g), channel(colour.b), channel(colour.a));
}

std::shared_ptr<Texture> Texture::Solid(std::string name, const glm::vec4& colour, int size) {
    return std::make_shared<Texture>(std::move(name), size, size, ToPixel(colour));
}

std::shared_ptr<Texture> Texture::Checker(std::string name, int size, int cells, const glm::vec4& a,
                                          const glm::vec4& b) {
    auto texture = std::make_shared<Texture>(std::move(name), size, size, ToPixel(a));
    // Size 8 with 4 cells gives squares of 2 pixels: (2, 0) sums to 1 and takes b, (2, 2) sums to
    // 2 and keeps a. Both max calls keep the divisors at 1 or more.
    const int cell = std::max(1, size / std::max(1, cells));
    const Pixel pb = ToPixel(b);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (((x / cell) + (y / cell)) % 2 == 1)
                texture->SetPixel(x, y, pb);
        }
    }
    return texture;
}

}  // namespace engine
