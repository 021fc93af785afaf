// A grass patch: at start it takes blades from the game's grass pool and lays them out in rows
// over its own size (its local scale: x across, z along the track).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class GrassBlade;

class Grass final : public engine::Component {
public:
    /// Spacing of the blades across and along, in world units.
    void SetRatios(float grassXRatio, float grassZRatio);
    /// Shifts the whole layout, in world units.
    void SetOffsets(float offsetX, float offsetZ);

    /// Lays the blades out; std::runtime_error when the game's grass manager has no pool yet or
    /// a spacing is not positive.
    void Start() override;

    int BladesX() const { return _nbGrassBladesX; }
    int BladesZ() const { return _nbGrassBladesZ; }
    float GrassXRatio() const { return _grassXRatio; }
    float GrassZRatio() const { return _grassZRatio; }

    /// Nearest integer, halves to the even one (2.5 -> 2, 3.5 -> 4).
    static int RoundHalfToEven(float value);

private:
    float _grassXRatio = 0.5f;
    float _grassZRatio = 0.5f;
    float _offsetX = 0.0f;
    float _offsetZ = 0.0f;
    int _nbGrassBladesX = 0;
    int _nbGrassBladesZ = 0;
    engine::Ref<GrassBlade> _grassBladeToPlace;
};
