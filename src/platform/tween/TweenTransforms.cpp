// The transform factories of Tweens: moves, rotations, look-at, scale, jump and punches.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Transform.h"
#include "platform/tween/Tweens.h"

namespace engine {

namespace {

// The cast is valid because each factory here passes a plain Transform pointer to MakeCustom as
// the object to write. A pointer to another type, even a base class, must not be passed there.
Transform& TransformOf(void* target) {
    return *static_cast<Transform*>(target);
}

/// Offset of a punch at progress p: `vibrato + 1` half-waves, the first toward the punch, each
/// smaller than the last (linear decay), the ones against the punch scaled by `elasticity`.
/// Zero at both ends.
glm::vec3 PunchOffset(const glm::vec3& punch, float p, int vibrato, float elasticity) {
    // Written as a negation so that NaN gives zero too. The early return at 1 makes a punch end
    // exactly on its start value, since the sine of a rounded pi is not quite zero. Progress that
    // a curve pushes past 1 also gives zero.
    if (!(p > 0.0f) || p >= 1.0f)
        return glm::vec3(0.0f);
    const int waves = vibrato + 1;
    const float x = p * static_cast<float>(waves);
    const int wave = std::min(static_cast<int>(x), waves - 1);
    const float within = x - static_cast<float>(wave);
    // With vibrato 3 there are 4 waves, with amplitudes 1, 0.75, 0.5 and 0.25. At p = 0.375, x is
    // 1.5: halfway through wave 1, so the offset is -0.75 * elasticity * punch.
    const float amplitude = 1.0f - static_cast<float>(wave) / static_cast<float>(waves);
    const float side = (wave & 1) != 0 ? -elasticity : 1.0f;
    return punch * (amplitude * side * std::sin(std::numbers::pi_v<float> * within));
}

/// Height of the hops of a jump at progress p: a parabola per hop, `power` at its top.
float HopHeight(float p, float power, int jumps) {
    // Clamped because overshooting curves would otherwise start an extra hop past the end. With 2
    // jumps, p = 0.25 gives f = 0.5 and the full `power`; p = 1 gives f = 0, back on the ground.
    const float x = std::clamp(p, 0.0f, 1.0f) * static_cast<float>(jumps);
    const float f = x - std::floor(x);
    return power * 4.0f * f * (1.0f - f);
}

}  // namespace

// The pattern of the factories below: Start captures the current value when the tween begins, not
// when it is made, so a delayed move sets out from wherever the object is by then. Apply then
// writes a mix of the two ends. The transform is at once owner, written object and default id, so
// its tweens can be killed together by its address.
Tween Tweens::Move(Transform& target, const glm::vec3& end, float duration) {
    // Must be static: the tween keeps only the address of these operations. The lambdas capture
    // nothing, so what they need has to be in Extra.
    static constexpr Ops ops{
        [](Extra& e) { e.From = TransformOf(e.Target).Position(); },
        [](Extra& e, float p) { TransformOf(e.Target).SetPosition(glm::mix(e.From, e.To, p)); },
    };
    Tween tween = MakeCustom(ops, target, &target, duration);
    // MakeCustom calls neither operation, so the end value can still be filled in here.
    ExtraOf(tween).To = end;
    return tween;
}

template <int Axis>
Tween Tweens::MoveAxis(Transform& target, float end, float duration) {
    static constexpr Ops ops{
        [](Extra& e) { e.From = TransformOf(e.Target).Position(); },
        [](Extra& e, float p) {
            // The position is read afresh each step and only one axis replaced, so MoveX and MoveY
            // can run side by side on one transform.
            Transform& t = TransformOf(e.Target);
            glm::vec3 position = t.Position();
            position[Axis] = glm::mix(e.From[Axis], e.To[Axis], p);
            t.SetPosition(position);
        },
    };
    Tween tween = MakeCustom(ops, target, &target, duration);
    // The other components of To are not read by this kind.
    ExtraOf(tween).To[Axis] = end;
    return tween;
}

Tween Tweens::MoveX(Transform& target, float end, float duration) {
    return MoveAxis<0>(target, end, duration);
}

Tween Tweens::MoveY(Transform& target, float end, float duration) {
    return MoveAxis<1>(target, end, duration);
}

Tween Tweens::MoveZ(Transform& target, float end, float duration) {
    return MoveAxis<2>(target, end, duration);
}

// Works like Move, but start and end are both local positions, so `end` must be given in that
// space.
Tween Tweens::LocalMove(Transform& target, const glm::vec3& end, float duration) {
    static constexpr Ops ops{
        [](Extra& e) { e.From = TransformOf(e.Target).LocalPosition(); },
        [](Extra& e, float p) {
            TransformOf(e.Target).SetLocalPosition(glm::mix(e.From, e.To, p));
        },
    };
    Tween tween = MakeCustom(ops, target, &target, duration);
    ExtraOf(tween).To = end;
    return tween;
}

Tween Tweens::Rotate(Transform& target, const glm::vec3& end, float duration, RotateMode mode) {
    static constexpr Ops ops{
        [](Extra& e) {
            // Start angles as the transform reports them (each within 0..360).
            e.From = TransformOf(e.Target).EulerAngles();
            glm::vec3 difference = e.Amount - e.From;
            if (e.Mode == RotateMode::Fast) {
                // From 350 to 10 the difference is -340, which wraps to 20, so the end becomes 370
                // and the turn is a short one forward. With FastBeyond360 it stays -340 and turns
                // back the long way. A full turn of 360 wraps to 0 in Fast mode.
                for (int axis = 0; axis < 3; ++axis)
                    difference[axis] = std::remainder(difference[axis], 360.0f);
            }
            e.To = e.From + difference;
        },
        [](Extra& e, float p) { TransformOf(e.Target).SetEulerAngles(glm::mix(e.From, e.To, p)); },
    };
    Tween tween = MakeCustom(ops, target, &target, duration);
    Extra& extra = ExtraOf(tween);
    // The requested angles are kept apart from To, which Start works out anew from the current
    // angles, also after a Restart.
    extra.Amount = end;
    extra.Mode = mode;
    return tween;
}

// Turns to a fixed point. The end rotation is worked out once, at the start, so moving the object
// during the tween does not correct its aim.
Tween Tweens::LookAt(Transform& target, const glm::vec3& towards, float duration,
                     const glm::vec3& up) {
    static constexpr Ops ops{
        [](Extra& e) {
            Transform& t = TransformOf(e.Target);
            e.FromRotation = t.Rotation();
            e.ToRotation = e.FromRotation;
            const glm::vec3 direction = e.Amount - t.Position();
            const float length = glm::length(direction);
            // Dividing by a length of zero would give NaN. Both rotations are equal by now, so the
            // tween just holds the current one.
            if (length < 1e-6f)
                return;  // already there: nothing to face
            const glm::vec3 forward = direction / length;
            glm::vec3 up = e.To;
            if (std::abs(glm::dot(forward, glm::normalize(up))) > 0.9999f)
                up = glm::vec3(0.0f, 0.0f, 1.0f);  // looking straight along up: any roll will do
            e.ToRotation = glm::quatLookAtLH(forward, up);
        },
        [](Extra& e, float p) {
            TransformOf(e.Target).SetRotation(glm::slerp(e.FromRotation, e.ToRotation, p));
        },
    };
    Tween tween = MakeCustom(ops, target, &target, duration);
    Extra& extra = ExtraOf(tween);
    extra.Amount = towards;
    // A zero vector cannot be normalised in Start, so it is replaced by the world's y axis.
    extra.To = glm::length(up) > 0.0f ? up : glm::vec3(0.0f, 1.0f, 0.0f);  // this kind's up
    return tween;
}

Tween Tweens::Scale(Transform& target, float end, float duration) {
    return Scale(target, glm::vec3(end), duration);
}

// Writes only the local scale, so it can run beside a move or rotation of the same transform.
Tween Tweens::Scale(Transform& target, const glm::vec3& end, float duration) {
    static constexpr Ops ops{
        [](Extra& e) { e.From = TransformOf(e.Target).LocalScale(); },
        [](Extra& e, float p) { TransformOf(e.Target).SetLocalScale(glm::mix(e.From, e.To, p)); },
    };
    Tween tween = MakeCustom(ops, target, &target, duration);
    ExtraOf(tween).To = end;
    return tween;
}

Tween Tweens::Jump(Transform& target, const glm::vec3& end, float power, int jumps,
                   float duration) {
    static constexpr Ops ops{
        [](Extra& e) { e.From = TransformOf(e.Target).Position(); },
        [](Extra& e, float p) {
            glm::vec3 position = glm::mix(e.From, e.To, p);
            // Hops follow eased progress, not time: with OutQuad and 2 jumps, the first hop ends
            // at about 29% of the duration. The height is added to the straight path: from y 0 to
            // y 2 with power 3 and one jump, y at p = 0.5 is 1 + 3 = 4.
            position.y += HopHeight(p, e.Amount.x, e.Vibrato);
            TransformOf(e.Target).SetPosition(position);
        },
    };
    Tween tween = MakeCustom(ops, target, &target, duration);
    Extra& extra = ExtraOf(tween);
    extra.To = end;
    // This kind keeps its height in Amount.x and its number of hops in Vibrato, which is at least
    // 1.
    extra.Amount.x = power;
    extra.Vibrato = jumps > 1 ? jumps : 1;
    return tween;
}

// Each step adds the offset to the captured start and not to the current position, so no error
// builds up and the object ends where it began. To is not used.
Tween Tweens::PunchPosition(Transform& target, const glm::vec3& punch, float duration, int vibrato,
                            float elasticity) {
    static constexpr Ops ops{
        [](Extra& e) { e.From = TransformOf(e.Target).LocalPosition(); },
        [](Extra& e, float p) {
            TransformOf(e.Target).SetLocalPosition(
                e.From + PunchOffset(e.Amount, p, e.Vibrato, e.Elasticity));
        },
    };
    Tween tween = MakeCustom(ops, target, &target, duration);
    SetPunch(ExtraOf(tween), punch, vibrato, elasticity);
    return tween;
}

// The punch is in degrees, added to each local Euler angle without wrapping.
Tween Tweens::PunchRotation(Transform& target, const glm::vec3& punch, float duration, int vibrato,
                            float elasticity) {
    static constexpr Ops ops{
        [](Extra& e) { e.From = TransformOf(e.Target).LocalEulerAngles(); },
        [](Extra& e, float p) {
            TransformOf(e.Target).SetLocalEulerAngles(
                e.From + PunchOffset(e.Amount, p, e.Vibrato, e.Elasticity));
        },
    };
    Tween tween = MakeCustom(ops, target, &target, duration);
    SetPunch(ExtraOf(tween), punch, vibrato, elasticity);
    return tween;
}

// The punch is added, not multiplied: scale 1 with punch 0.2, vibrato 1 and elasticity 1 peaks at
// 1.2, then dips to 0.9.
Tween Tweens::PunchScale(Transform& target, const glm::vec3& punch, float duration, int vibrato,
                         float elasticity) {
    static constexpr Ops ops{
        [](Extra& e) { e.From = TransformOf(e.Target).LocalScale(); },
        [](Extra& e, float p) {
            TransformOf(e.Target).SetLocalScale(e.From +
                                                PunchOffset(e.Amount, p, e.Vibrato, e.Elasticity));
        },
    };
    Tween tween = MakeCustom(ops, target, &target, duration);
    SetPunch(ExtraOf(tween), punch, vibrato, elasticity);
    return tween;
}

void Tweens::SetPunch(Extra& extra, const glm::vec3& punch, int vibrato, float elasticity) {
    extra.Amount = punch;
    // PunchOffset divides by vibrato + 1, so -1 would leave it no waves to divide by. At 0 there
    // is a single swing out and back.
    extra.Vibrato = vibrato > 0 ? vibrato : 0;
    // At 0 the waves against the punch stay flat; at 1 they swing back in full, less the decay.
    extra.Elasticity = std::clamp(elasticity, 0.0f, 1.0f);
}

}  // namespace engine
