// An interface picture: a sprite by name tinted by its colour, optionally filled only in part
// (progress bars, health bars).
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
public:
    enum class ImageType { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    /// Sprite drawn; empty draws a plain rectangle in the colour.
    const std::string& SpriteName() const { return _spriteName; }
    void SetSpriteName(std::string name) { _spriteName = std::move(name); }
    ImageType Type() const { return _type; }
    void SetType(ImageType type) { _type = type; }
    FillMethod Method() const { return _fillMethod; }
    void SetFillMethod(FillMethod method) { _fillMethod = method; }
    /// Where the fill starts (0: left or bottom for the straight fills).
    int FillOrigin() const { return _fillOrigin; }
    void SetFillOrigin(int origin) { _fillOrigin = origin; }
    /// Share shown with a Filled type, kept within 0..1 (NaN reads as 0).
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount) {
        _fillAmount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
    }
    bool PreserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool preserve) { _preserveAspect = preserve; }

private:
    std::string _spriteName;
    ImageType _type = ImageType::Simple;
    FillMethod _fillMethod = FillMethod::Horizontal;
    int _fillOrigin = 0;
    float _fillAmount = 1.0f;
    bool _preserveAspect = false;
};

}  // namespace engine
