// The tween scheduler of a world: makes value animations and advances them once per frame
// (stage 6, after routines, before LateUpdate). Tweens live in a flat list in creation order;
// a float field is tweened through a direct pointer, so the common case costs no indirect call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/FrameStage.h"
#include "platform/core/Object.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace engine {

class ILog;
class World;
class Transform;
class RectTransform;
class Image;
class Graphic;
class SpriteRenderer;
class CanvasGroup;

class Tweens final : public IFrameStage {
public:
    /// A scheduler that nobody steps for it (tests, tools); `log` receives callback failures
    /// (standard error when null) and must outlive it.
    explicit Tweens(ILog* log = nullptr);
    /// The world's tween stage: fills its tween slot (logging to the world's log) and empties
    /// it again when destroyed, so it must be destroyed before the world.
    explicit Tweens(World& world);
    ~Tweens() override;
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    /// The tweens installed in a world; std::logic_error when its tween slot is empty.
    static Tweens& Of(World& world);

    // --- scheduler ---

    /// Advances every tween by `deltaTime` (game seconds) or, for tweens set to unscaled
    /// update, `unscaledDeltaTime` (real seconds). Tweens made during the walk take their first
    /// step in the next call; ended ones are removed after the walk. Not callable from inside a
    /// tween callback (std::logic_error).
    void Update(float deltaTime, float unscaledDeltaTime);
    /// Same, one clock for both.
    void Update(float deltaTime) { Update(deltaTime, deltaTime); }
    /// Stage 6 of the world's frame: `dt` of game time and the frame's unscaled time.
    void Step(World& world, float dt) override;

    /// Stops every active tween with this id where it is, without callbacks; with `complete`
    /// each is first jumped to its end and completed. Returns how many were stopped. A null id
    /// matches nothing.
    int Kill(const void* id, bool complete = false);
    /// Jumps every active tween with this id to its end and runs its completion. Returns how
    /// many. Tweens made by those completions are not completed by the same call.
    int Complete(const void* id);
    /// Stops every tween (scene teardown), without callbacks.
    void KillAll();

    /// Active (created, waiting or running) tweens with this id.
    int ActiveCount(const void* id) const;
    /// All active tweens.
    int ActiveCount() const;
    /// Entries held, ended ones not yet removed included (capacity checks in tests).
    std::size_t Size() const { return _hot.size(); }
    /// Keeps room for `count` tweens so that making them does not allocate.
    void Reserve(std::size_t count);

    /// The ease of tweens that set none (initially `Ease::OutQuad`).
    Ease DefaultEase() const { return _defaultEase; }
    void SetDefaultEase(Ease ease) { _defaultEase = ease; }

    // --- float factories (a destroyed owner ends them quietly: no write, no callback) ---

    /// Tweens a float field of `owner` from its value at start to `end` over `duration`
    /// seconds. The field must live as long as its owner. Id: the field.
    Tween To(const Object& owner, float& target, float end, float duration);
    /// Tweens through a getter and a setter that reach into `owner`; the getter is read once, at
    /// start. No default id.
    Tween To(const Object& owner, std::function<float()> getter, std::function<void(float)> setter,
             float end, float duration);

    // --- transform factories (id: the transform; a destroyed transform ends them quietly) ---

    /// World position to `end`.
    Tween Move(Transform& target, const glm::vec3& end, float duration);
    /// One axis of the world position; the others follow whatever else moves them.
    Tween MoveX(Transform& target, float end, float duration);
    Tween MoveY(Transform& target, float end, float duration);
    Tween MoveZ(Transform& target, float end, float duration);
    /// Local position to `end`.
    Tween LocalMove(Transform& target, const glm::vec3& end, float duration);
    /// World Euler angles (degrees) from those the transform reports at start (each 0..360)
    /// to `end`, per axis the short way (`Fast`) or by the plain difference.
    Tween Rotate(Transform& target, const glm::vec3& end, float duration,
                 RotateMode mode = RotateMode::Fast);
    /// Turns so that forward points at `towards` (world point taken as given), the short way.
    Tween LookAt(Transform& target, const glm::vec3& towards, float duration,
                 const glm::vec3& up = {0.0f, 1.0f, 0.0f});
    /// Local scale to `end` on all three axes, or to a vector.
    Tween Scale(Transform& target, float end, float duration);
    Tween Scale(Transform& target, const glm::vec3& end, float duration);
    /// World position to `end` while hopping `jumps` times on y, each hop `power` high.
    Tween Jump(Transform& target, const glm::vec3& end, float power, int jumps, float duration);
    /// Local position, rotation (Euler degrees) or scale shaken by `punch`: a damped
    /// oscillation of `vibrato` extra swings; `elasticity` 0..1 scales the swings past the
    /// start (0: between start and punch only). Ends at the start value.
    Tween PunchPosition(Transform& target, const glm::vec3& punch, float duration, int vibrato = 10,
                        float elasticity = 1.0f);
    Tween PunchRotation(Transform& target, const glm::vec3& punch, float duration, int vibrato = 10,
                        float elasticity = 1.0f);
    Tween PunchScale(Transform& target, const glm::vec3& punch, float duration, int vibrato = 10,
                     float elasticity = 1.0f);

    // --- interface factories (id: the component; defined in platform/ui, link engine_ui) ---

    /// Anchored position x or y of a rectangle, in interface units.
    Tween AnchorPosX(RectTransform& target, float end, float duration);
    Tween AnchorPosY(RectTransform& target, float end, float duration);
    /// Fill amount of an image (0..1).
    Tween FillAmount(Image& target, float end, float duration);
    /// Alpha of a colour (images and texts are graphics), or of a canvas group.
    Tween Fade(Graphic& target, float end, float duration);
    Tween Fade(SpriteRenderer& target, float end, float duration);
    Tween Fade(CanvasGroup& target, float end, float duration);

private:
    friend class Tween;

    static constexpr std::uint32_t kNone = 0xffffffffu;

    enum class Kind : std::uint8_t {
        FloatField,   ///< direct float pointer (the fast path)
        FloatAccess,  ///< getter and setter
        Custom,       ///< vector or rotation target driven by `Ops`
    };

    enum Flags : std::uint8_t {
        kYoyo = 1,
        kUnscaled = 2,
        kSlow = 4,  ///< needs the general step: callbacks on update, a custom kind
    };

    /// Per-frame state, kept small and flat: the loop over running float tweens reads only this.
    struct Hot {
        float* Field = nullptr;    ///< FloatField target
        float Elapsed = 0.0f;      ///< seconds into the current loop
        float Duration = 0.0f;     ///< seconds per loop
        float InvDuration = 0.0f;  ///< 1 / Duration (0 for a zero duration)
        float From = 0.0f;         ///< float start value (captured at start)
        float To = 0.0f;
        std::int32_t Loops = 1;      ///< plays in all, -1 forever
        std::int32_t LoopsDone = 0;  ///< loops finished so far
        std::uint32_t Slot = 0;      ///< handle index: back index into `_slots`
        std::uint32_t IdKey = 0;     ///< `KeyOf(id)`: lookups by id skip other ids here
        TweenState State = TweenState::Created;
        Kind Type = Kind::FloatField;
        Ease Curve = Ease::OutQuad;
        std::uint8_t Bits = 0;
    };

    struct Extra;

    /// Operations of a custom kind: capture the start value, and write the value at a progress
    /// (eased; 0 at start, 1 at end, may overshoot in between). Called only while it lives.
    struct Ops {
        void (*Start)(Extra& extra);
        void (*Apply)(Extra& extra, float progress);
    };

    /// Everything a step touches rarely: id, callbacks, non-float targets. Heap-held per slot so
    /// that it stays put while callbacks add tweens; reused with the slot.
    struct Extra {
        const void* Id = nullptr;
        float Delay = 0.0f;       ///< seconds of delay left
        float DelayTotal = 0.0f;  ///< as set, for a restart
        std::function<void()> OnStart;
        std::function<void()> OnUpdate;
        std::function<void()> OnComplete;
        std::function<float()> Getter;
        std::function<void(float)> Setter;
        ObjectId Owner;                   ///< ends the tween quietly once destroyed
        std::uint64_t HeldUntilWalk = 0;  ///< a restart in a walk waits for the next one
        const Ops* Operations = nullptr;  ///< Custom kinds
        void* Target = nullptr;           ///< the custom kind's target; valid while Owner lives
        glm::vec3 From{0.0f};
        glm::vec3 To{0.0f};
        glm::vec3 Amount{0.0f};  ///< punch vector; jump: (power, jumps, unused)
        glm::quat FromRotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::quat ToRotation{1.0f, 0.0f, 0.0f, 0.0f};
        float Elasticity = 1.0f;
        std::int32_t Vibrato = 0;
        std::uint8_t Axis = 0;  ///< per-axis moves: 0 x, 1 y, 2 z
        RotateMode Mode = RotateMode::Fast;
        bool Started = false;  ///< start value captured

        /// Back to a fresh record; drops callbacks (running destructors of their captures).
        void Reset();
    };

    /// Side record of a handle index.
    struct Slot {
        std::uint32_t Dense = kNone;           ///< index into `_hot`, kNone when free
        std::uint32_t Generation = 0;          ///< of the slot's latest tween
        TweenState Last = TweenState::Killed;  ///< its final state once it has ended
        std::unique_ptr<Extra> Data;
    };

    Tween Make(Kind kind, const Object& owner, float duration, const void* id);
    /// A 32-bit digest of an id, kept beside the per-frame record.
    static std::uint32_t KeyOf(const void* id);
    /// True when the entry is active and has this id (`key`: its digest).
    bool HasId(const Hot& hot, const void* id, std::uint32_t key) const;
    void SetIdAt(std::uint32_t slot, const void* id);
    /// A custom-kind tween writing `writes` (also its id), ended quietly once `target` dies.
    Tween MakeCustom(const Ops& ops, const Object& target, void* writes, float duration);
    /// MoveX/MoveY/MoveZ: one world axis to `end`, the others as they are each update.
    template <int Axis>
    Tween MoveAxis(Transform& target, float end, float duration);
    Extra& ExtraOf(Tween tween);
    /// Ends quietly every tween whose owner was released since the last look.
    void EndOrphans();
    static void SetPunch(Extra& extra, const glm::vec3& punch, int vibrato, float elasticity);

    TweenState StateOf(TweenHandle handle) const;
    /// Restart of the entry at a dense index (kNone: nothing, false).
    bool RestartAt(std::uint32_t index);
    /// Dense index of a live handle, kNone when stale.
    std::uint32_t Resolve(const Tween& tween) const;
    Hot* HotOf(const Tween& tween);

    /// Advances consecutive running float fields of ease `E` that need nothing else, from
    /// `index` on; returns the first index it did not advance.
    template <Ease E>
    std::uint32_t RunFast(std::uint32_t index, std::uint32_t count, float dt, float unscaledDt);
    std::uint32_t RunFast(Ease ease, std::uint32_t index, std::uint32_t count, float dt,
                          float unscaledDt);
    void Step(std::uint32_t index, float dt);
    /// Captures the start value and runs OnStart; false when the tween ended meanwhile.
    bool Begin(std::uint32_t index);
    void Advance(std::uint32_t index, float dt);
    /// Writes the value at loop time fraction `t` of the current loop direction.
    void ApplyAt(std::uint32_t index, float t);
    void Finish(std::uint32_t index, bool runUpdate);
    void CompleteAt(std::uint32_t index);
    bool TargetAlive(const Hot& hot) const;
    /// Runs one callback of a slot; false when the tween ended during it.
    bool Invoke(std::uint32_t slot, std::function<void()> Extra::*callback, const char* hook);
    /// Runs user code for a tween; a failure is logged and ends that tween. False on failure.
    template <typename F>
    bool Call(std::uint32_t slot, const char* hook, F&& code);
    /// Marks an entry ended; it is removed by the next sweep.
    void End(Hot& hot, TweenState state);
    /// Removes ended entries, compacting the list from the first of them on.
    void Sweep();

    ILog* _log;
    World* _world = nullptr;  ///< the world whose slot this fills, if any
    std::vector<Hot> _hot;
    HandleSlots<TweenTag> _handles;
    std::vector<Slot> _slots;              ///< by handle index
    std::vector<std::uint32_t> _released;  ///< scratch of the sweep
    Ease _defaultEase = Ease::OutQuad;
    std::size_t _ended = 0;           ///< entries ended since the last sweep
    std::size_t _firstEnded = 0;      ///< lowest index among them
    std::uint64_t _releasesSeen = 0;  ///< object releases when owners were last checked
    std::uint64_t _walk = 0;          ///< walks begun
    bool _updating = false;
};

}  // namespace engine
