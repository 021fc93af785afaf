// A texture made in code: a name, a size and RGBA8 pixels (row 0 at the bottom). The desktop
// renderer uploads it; everything else only passes it around by pointer.
#pragma once

#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture {
public:
    using Pixel = glm::u8vec4;

    /// A width x height texture filled with `fill`; both sides must be at least 1
    /// (std::invalid_argument otherwise).
    Texture(std::string name, int width, int height, Pixel fill = Pixel(255, 255, 255, 255));

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    int Width() const { return _width; }
    int Height() const { return _height; }

    /// Pixel at (x, y); std::out_of_range outside the texture.
    Pixel GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Pixel value);
    void Fill(Pixel value);
    const std::vector<Pixel>& Pixels() const { return _pixels; }

    /// Bumped by every change, so a renderer knows when to upload again.
    std::uint64_t Version() const { return _version; }

    /// A colour in 0..1 as a pixel (clamped, rounded).
    static Pixel ToPixel(const glm::vec4& colour);

    /// A single-colour texture.
    static std::shared_ptr<Texture> Solid(std::string name, const glm::vec4& colour, int size = 1);
    /// A checkerboard of `cells` x `cells` squares alternating between two colours.
    static std::shared_ptr<Texture> Checker(std::string name, int size, int cells,
                                            const glm::vec4& a, const glm::vec4& b);

private:
    std::size_t IndexOf(int x, int y) const;

    std::string _name;
    int _width;
    int _height;
    std::vector<Pixel> _pixels;
    std::uint64_t _version = 1;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace engine
