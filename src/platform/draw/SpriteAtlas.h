// The interface's sprite table, made in code and drawn into a region of the shared atlas from
// distance functions at about 128 px, so they stay smooth when stretched: "bar", "button",
// "heart", "hand", "circle", and plain white for "" and every unknown name.
#pragma once

#include <string_view>
#include <vector>

#include "platform/draw/AtlasImage.h"

namespace engine {

struct Sprite {
    std::string_view Name;
    /// The picture's part of the atlas, V0 at its top edge.
    AtlasUv Uv;
    /// Width over height of the picture (PreserveAspect keeps it).
    float Aspect = 1.0f;
};

class SpriteAtlas {
public:
    /// Rows of the atlas the sprites take.
    static constexpr int RegionHeight = 136;
    /// Atlas width the sprites need.
    static constexpr int RegionWidth = 1024;

    /// Draws the sprites into rows [regionY, regionY + RegionHeight) of the atlas; the atlas must
    /// be at least RegionWidth across (std::invalid_argument otherwise).
    SpriteAtlas(AtlasImage& atlas, int regionY);

    /// The sprite of that name; plain white for "" and names not in the table.
    const Sprite& Find(std::string_view name) const;
    const Sprite& White() const { return _sprites.front(); }
    bool Has(std::string_view name) const;

private:
    /// White first.
    std::vector<Sprite> _sprites;
};

}  // namespace engine
