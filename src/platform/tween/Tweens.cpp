#include "platform/tween/Tweens.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/UserCode.h"
#include "platform/core/World.h"

namespace engine {

namespace {

bool IsActiveState(TweenState state) {
    return state == TweenState::Created || state == TweenState::Waiting ||
           state == TweenState::Running;
}

ILog& FallbackLog() {
    static StdErrLog log;
    return log;
}

/// Durations and delays that are negative or not a number count as zero.
float NonNegative(float seconds) {
    return seconds > 0.0f ? seconds : 0.0f;
}

}  // namespace

void Tweens::Extra::Reset() {
    *this = Extra{};
}

Tweens::Tweens(ILog* log)
    : _log(log != nullptr ? log : &FallbackLog()),
      _slots(1),  // handle index 0 means none
      _releasesSeen(ObjectTable::ReleaseCount()) {
    // The update walk streams these records: a bigger one costs every frame.
    static_assert(sizeof(Hot) <= 48, "the per-frame record of a tween grew");
}

Tweens::Tweens(World& world) : Tweens(&world.Log()) {
    _world = &world;
    world.SetStage(FrameStageSlot::Tweens, this);
}

Tweens::~Tweens() {
    // Captures of callbacks are destroyed below; one that reaches back here finds no tweens.
    _hot.clear();
    if (_world != nullptr && _world->GetStage(FrameStageSlot::Tweens) == this)
        _world->SetStage(FrameStageSlot::Tweens, nullptr);
}

Tweens& Tweens::Of(World& world) {
    auto* tweens = world.StageAs<Tweens>(FrameStageSlot::Tweens);
    if (tweens == nullptr)
        throw std::logic_error("this world has no tween stage (construct engine::Tweens with it)");
    return *tweens;
}

// --- scheduler ---

void Tweens::Update(float deltaTime, float unscaledDeltaTime) {
    if (_updating)
        throw std::logic_error("Tweens::Update called from inside a tween callback");
    _updating = true;
    struct Reset {
        Tweens& self;
        ~Reset() { self._updating = false; }
    } reset{*this};
    ++_walk;
    // Owners destroyed since the last walk (or by callbacks in this one) stop their tweens
    // before anything writes to them; the fast runs below run no user code.
    if (ObjectTable::ReleaseCount() != _releasesSeen)
        EndOrphans();

    const auto count = static_cast<std::uint32_t>(_hot.size());
    for (std::uint32_t i = 0; i < count;) {
        const Hot& h = _hot[i];
        if (h.State == TweenState::Running && (h.Bits & kSlow) == 0) {
            const std::uint32_t next = RunFast(h.Curve, i, count, deltaTime, unscaledDeltaTime);
            if (next != i) {
                i = next;
                continue;
            }
            // This one ends a loop: the general step below.
        } else if (!IsActiveState(h.State)) {
            ++i;
            continue;
        }
        Step(i, (h.Bits & kUnscaled) != 0 ? unscaledDeltaTime : deltaTime);
        ++i;
        if (ObjectTable::ReleaseCount() != _releasesSeen)
            EndOrphans();
    }
    Sweep();
}

void Tweens::Step(World& world, float dt) {
    Update(dt, world.GetTime().unscaledDeltaTime());
}

template <Ease E>
std::uint32_t Tweens::RunFast(std::uint32_t index, std::uint32_t count, float dt,
                              float unscaledDt) {
    // One ease per run, so the curve is inlined; a game's tweens mostly share one.
    Hot* const hot = _hot.data();
    for (; index < count; ++index) {
        Hot& h = hot[index];
        if (h.State != TweenState::Running || h.Curve != E || (h.Bits & kSlow) != 0)
            break;
        const float elapsed = h.Elapsed + ((h.Bits & kUnscaled) != 0 ? unscaledDt : dt);
        if (!(elapsed < h.Duration))
            break;
        h.Elapsed = elapsed;
        const float t = elapsed * h.InvDuration;
        const bool backward = (h.Bits & kYoyo) != 0 && (h.LoopsDone & 1) != 0;
        *h.Field = h.From + (h.To - h.From) * EvaluateEase(E, backward ? 1.0f - t : t);
    }
    return index;
}

std::uint32_t Tweens::RunFast(Ease ease, std::uint32_t index, std::uint32_t count, float dt,
                              float unscaledDt) {
    switch (ease) {
        case Ease::Linear:
            return RunFast<Ease::Linear>(index, count, dt, unscaledDt);
        case Ease::InQuad:
            return RunFast<Ease::InQuad>(index, count, dt, unscaledDt);
        case Ease::OutQuad:
            return RunFast<Ease::OutQuad>(index, count, dt, unscaledDt);
        case Ease::InOutQuad:
            return RunFast<Ease::InOutQuad>(index, count, dt, unscaledDt);
        case Ease::InCubic:
            return RunFast<Ease::InCubic>(index, count, dt, unscaledDt);
        case Ease::OutCubic:
            return RunFast<Ease::OutCubic>(index, count, dt, unscaledDt);
        case Ease::InOutCubic:
            return RunFast<Ease::InOutCubic>(index, count, dt, unscaledDt);
        case Ease::InSine:
            return RunFast<Ease::InSine>(index, count, dt, unscaledDt);
        case Ease::OutSine:
            return RunFast<Ease::OutSine>(index, count, dt, unscaledDt);
        case Ease::InOutSine:
            return RunFast<Ease::InOutSine>(index, count, dt, unscaledDt);
        case Ease::InBack:
            return RunFast<Ease::InBack>(index, count, dt, unscaledDt);
        case Ease::OutBack:
            return RunFast<Ease::OutBack>(index, count, dt, unscaledDt);
        case Ease::InOutBack:
            return RunFast<Ease::InOutBack>(index, count, dt, unscaledDt);
        case Ease::OutBounce:
            return RunFast<Ease::OutBounce>(index, count, dt, unscaledDt);
        case Ease::OutElastic:
            return RunFast<Ease::OutElastic>(index, count, dt, unscaledDt);
        case Ease::InExpo:
            return RunFast<Ease::InExpo>(index, count, dt, unscaledDt);
        case Ease::OutExpo:
            return RunFast<Ease::OutExpo>(index, count, dt, unscaledDt);
    }
    return index;
}

int Tweens::Kill(const void* id, bool complete) {
    if (id == nullptr)
        return 0;
    int stopped = 0;
    const std::uint32_t key = KeyOf(id);
    // Only the tweens that exist now: completions may add more with the same id.
    const auto count = static_cast<std::uint32_t>(_hot.size());
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!HasId(_hot[i], id, key))
            continue;
        ++stopped;
        if (complete)
            CompleteAt(i);
        if (IsActiveState(_hot[i].State))
            End(_hot[i], TweenState::Killed);
    }
    return stopped;
}

int Tweens::Complete(const void* id) {
    if (id == nullptr)
        return 0;
    int completed = 0;
    const std::uint32_t key = KeyOf(id);
    const auto count = static_cast<std::uint32_t>(_hot.size());
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!HasId(_hot[i], id, key))
            continue;
        ++completed;
        CompleteAt(i);
    }
    return completed;
}

void Tweens::KillAll() {
    for (Hot& h : _hot) {
        if (IsActiveState(h.State))
            End(h, TweenState::Killed);
    }
}

int Tweens::ActiveCount(const void* id) const {
    if (id == nullptr)
        return 0;
    int n = 0;
    const std::uint32_t key = KeyOf(id);
    for (const Hot& h : _hot) {
        if (HasId(h, id, key))
            ++n;
    }
    return n;
}

int Tweens::ActiveCount() const {
    int n = 0;
    for (const Hot& h : _hot) {
        if (IsActiveState(h.State))
            ++n;
    }
    return n;
}

void Tweens::Reserve(std::size_t count) {
    _hot.reserve(count);
    _released.reserve(count);
    _handles.Reserve(count);
    if (_slots.size() > count)
        return;
    _slots.reserve(count + 1);
    // Slot records made now, so that making tweens later does not allocate them.
    std::vector<TweenHandle> fresh;
    while (_handles.Capacity() <= count) {
        const TweenHandle handle = _handles.Acquire();
        fresh.push_back(handle);
        if (handle.Index >= _slots.size()) {
            _slots.emplace_back();
            _slots.back().Data = std::make_unique<Extra>();
        }
    }
    // Released in reverse so that the lowest is taken first.
    for (auto it = fresh.rbegin(); it != fresh.rend(); ++it)
        _handles.Release(*it);
}

// --- float factories ---

Tween Tweens::To(const Object& owner, float& target, float end, float duration) {
    Tween tween = Make(Kind::FloatField, owner, duration, &target);
    Hot& h = _hot.back();
    h.Field = &target;
    h.To = end;
    return tween;
}

Tween Tweens::To(const Object& owner, std::function<float()> getter,
                 std::function<void(float)> setter, float end, float duration) {
    if (!getter || !setter)
        throw std::invalid_argument("Object is null");
    Tween tween = Make(Kind::FloatAccess, owner, duration, nullptr);
    _hot.back().To = end;
    Extra& extra = ExtraOf(tween);
    extra.Getter = std::move(getter);
    extra.Setter = std::move(setter);
    return tween;
}

// --- internals ---

Tween Tweens::Make(Kind kind, const Object& owner, float duration, const void* id) {
    const TweenHandle handle = _handles.Acquire();
    const std::uint32_t slot = handle.Index;
    if (slot >= _slots.size()) {
        _slots.emplace_back();
        _slots.back().Data = std::make_unique<Extra>();
        // The sweep's lists never hold more than every slot: grown here, a later sweep that
        // frees a record number of slots (in a frame that starts nothing) does not allocate.
        _released.reserve(_slots.capacity());
        _handles.Reserve(_slots.capacity());
    }
    Slot& s = _slots[slot];
    s.Dense = static_cast<std::uint32_t>(_hot.size());
    s.Generation = handle.Generation;
    // An owner already released has the id none, which never resolves: the tween ends unrun.
    s.Data->Owner = owner.Id();

    Hot h;
    h.Duration = NonNegative(duration);
    h.InvDuration = h.Duration > 0.0f ? 1.0f / h.Duration : 0.0f;
    h.Slot = slot;
    h.Type = kind;
    h.Curve = _defaultEase;
    h.Bits = kind == Kind::FloatField ? 0 : kSlow;
    _hot.push_back(h);
    SetIdAt(slot, id);
    return Tween(this, handle);
}

Tween Tweens::MakeCustom(const Ops& ops, const Object& target, void* writes, float duration) {
    Tween tween = Make(Kind::Custom, target, duration, writes);
    Extra& extra = ExtraOf(tween);
    extra.Operations = &ops;
    extra.Target = writes;
    return tween;
}

std::uint32_t Tweens::KeyOf(const void* id) {
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(id));
    return static_cast<std::uint32_t>(bits ^ (bits >> 32));
}

bool Tweens::HasId(const Hot& hot, const void* id, std::uint32_t key) const {
    return hot.IdKey == key && IsActiveState(hot.State) && _slots[hot.Slot].Data->Id == id;
}

void Tweens::SetIdAt(std::uint32_t slot, const void* id) {
    Slot& s = _slots[slot];
    s.Data->Id = id;
    _hot[s.Dense].IdKey = KeyOf(id);
}

Tweens::Extra& Tweens::ExtraOf(Tween tween) {
    return *_slots[tween._handle.Index].Data;
}

void Tweens::EndOrphans() {
    _releasesSeen = ObjectTable::ReleaseCount();
    for (Hot& h : _hot) {
        if (IsActiveState(h.State) && !TargetAlive(h))
            End(h, TweenState::Killed);
    }
}

TweenState Tweens::StateOf(TweenHandle handle) const {
    if (handle.IsNone() || handle.Index >= _slots.size())
        return TweenState::Killed;
    const Slot& s = _slots[handle.Index];
    // A live handle whose entry is already swept (a callback's capture destroyed while the sweep
    // releases the slot) reads its final state like a released one.
    if (_handles.IsLive(handle) && s.Dense != kNone)
        return _hot[s.Dense].State;
    // Ended and removed: its final state until a new tween takes the slot.
    return s.Generation == handle.Generation ? s.Last : TweenState::Killed;
}

bool Tweens::RestartAt(std::uint32_t index) {
    if (index == kNone || !IsActiveState(_hot[index].State))
        return false;
    Hot& h = _hot[index];
    Extra& extra = *_slots[h.Slot].Data;
    h.State = TweenState::Created;
    h.Elapsed = 0.0f;
    h.LoopsDone = 0;
    extra.Started = false;
    extra.Delay = extra.DelayTotal;
    // As a tween made now would: not stepped again by the walk that is running.
    extra.HeldUntilWalk = _updating ? _walk + 1 : 0;
    return true;
}

std::uint32_t Tweens::Resolve(const Tween& tween) const {
    if (tween._owner != this || !_handles.IsLive(tween._handle))
        return kNone;
    return _slots[tween._handle.Index].Dense;
}

Tweens::Hot* Tweens::HotOf(const Tween& tween) {
    const std::uint32_t index = Resolve(tween);
    return index == kNone ? nullptr : &_hot[index];
}

void Tweens::Step(std::uint32_t index, float dt) {
    if (_hot[index].State == TweenState::Created) {
        const Extra& extra = *_slots[_hot[index].Slot].Data;
        if (extra.HeldUntilWalk > _walk)
            return;
        if (extra.Delay <= 0.0f) {
            if (Begin(index))
                Advance(index, dt);
            return;
        }
        _hot[index].State = TweenState::Waiting;
    }
    if (_hot[index].State == TweenState::Waiting) {
        Extra& extra = *_slots[_hot[index].Slot].Data;
        extra.Delay -= dt;
        if (extra.Delay > 0.0f)
            return;
        // The part of this step past the delay already counts as tween time.
        const float leftover = -extra.Delay;
        extra.Delay = 0.0f;
        if (Begin(index))
            Advance(index, leftover);
        return;
    }
    Advance(index, dt);
}

bool Tweens::Begin(std::uint32_t index) {
    Hot& h = _hot[index];
    if (!TargetAlive(h)) {
        End(h, TweenState::Killed);
        return false;
    }
    const std::uint32_t slot = h.Slot;
    Extra& extra = *_slots[slot].Data;
    switch (h.Type) {
        case Kind::FloatField:
            h.From = *h.Field;
            break;
        case Kind::FloatAccess: {
            float from = 0.0f;
            if (!Call(slot, "getter", [&] { from = extra.Getter(); }))
                return false;
            // The getter may have made tweens (moving the list) or ended this one.
            Hot& again = _hot[index];
            if (!IsActiveState(again.State))
                return false;
            again.From = from;
            break;
        }
        case Kind::Custom:
            extra.Operations->Start(extra);
            break;
    }
    extra.Started = true;
    _hot[index].State = TweenState::Running;
    return Invoke(slot, &Extra::OnStart, "OnStart");
}

void Tweens::Advance(std::uint32_t index, float dt) {
    Hot& h = _hot[index];
    if (!TargetAlive(h)) {
        End(h, TweenState::Killed);
        return;
    }
    h.Elapsed += dt;
    // Time past the end of a loop carries into the next one.
    while (h.Elapsed >= h.Duration) {
        if (h.Loops >= 0 && h.LoopsDone + 1 >= h.Loops) {
            Finish(index, true);
            return;
        }
        ++h.LoopsDone;
        if (h.Duration <= 0.0f) {
            h.Elapsed = 0.0f;  // an endless zero-length tween plays one loop per step
            break;
        }
        h.Elapsed -= h.Duration;
    }
    const std::uint32_t slot = h.Slot;
    ApplyAt(index, h.Duration > 0.0f ? h.Elapsed * h.InvDuration : 1.0f);
    if (_hot[index].State == TweenState::Running)
        Invoke(slot, &Extra::OnUpdate, "OnUpdate");
}

void Tweens::ApplyAt(std::uint32_t index, float t) {
    Hot& h = _hot[index];
    const bool backward = (h.Bits & kYoyo) != 0 && (h.LoopsDone & 1) != 0;
    float progress;
    if (t >= 1.0f)
        progress = backward ? 0.0f : 1.0f;  // loop ends land exactly, whatever the curve
    else
        progress = EvaluateEase(h.Curve, backward ? 1.0f - t : t);
    Extra& extra = *_slots[h.Slot].Data;
    switch (h.Type) {
        case Kind::FloatField:
            *h.Field = progress == 1.0f   ? h.To
                       : progress == 0.0f ? h.From
                                          : h.From + (h.To - h.From) * progress;
            break;
        case Kind::FloatAccess: {
            const float value = progress == 1.0f   ? h.To
                                : progress == 0.0f ? h.From
                                                   : h.From + (h.To - h.From) * progress;
            Call(h.Slot, "setter", [&] { extra.Setter(value); });
            break;
        }
        case Kind::Custom:
            extra.Operations->Apply(extra, progress);
            break;
    }
}

void Tweens::Finish(std::uint32_t index, bool runUpdate) {
    Hot& h = _hot[index];
    const std::uint32_t slot = h.Slot;
    h.Elapsed = h.Duration;
    ApplyAt(index, 1.0f);
    if (_hot[index].State != TweenState::Running)
        return;
    if (runUpdate && !Invoke(slot, &Extra::OnUpdate, "OnUpdate"))
        return;
    End(_hot[index], TweenState::Done);
    Invoke(slot, &Extra::OnComplete, "OnComplete");
}

void Tweens::CompleteAt(std::uint32_t index) {
    Hot& h = _hot[index];
    if (!IsActiveState(h.State))
        return;
    if (!TargetAlive(h)) {
        End(h, TweenState::Killed);
        return;
    }
    const std::uint32_t slot = h.Slot;
    Extra& extra = *_slots[slot].Data;
    if (!extra.Started) {
        // Never started: take the start value now so the end can be written (no OnStart).
        switch (h.Type) {
            case Kind::FloatField:
                h.From = *h.Field;
                break;
            case Kind::FloatAccess: {
                float from = 0.0f;
                if (!Call(slot, "getter", [&] { from = extra.Getter(); }))
                    return;
                if (!IsActiveState(_hot[index].State))
                    return;
                _hot[index].From = from;
                break;
            }
            case Kind::Custom:
                extra.Operations->Start(extra);
                break;
        }
        extra.Started = true;
    }
    Hot& ready = _hot[index];
    extra.Delay = 0.0f;
    ready.State = TweenState::Running;
    // An endless tween ends where its current loop would end.
    if (ready.Loops >= 0)
        ready.LoopsDone = ready.Loops - 1;
    Finish(index, false);
}

bool Tweens::TargetAlive(const Hot& hot) const {
    return ObjectTable::Resolve(_slots[hot.Slot].Data->Owner) != nullptr;
}

bool Tweens::Invoke(std::uint32_t slot, std::function<void()> Extra::*callback, const char* hook) {
    {
        Extra& extra = *_slots[slot].Data;
        if (extra.*callback) {
            // Moved out while it runs: the callback may replace itself or end its own tween.
            std::function<void()> fn = std::move(extra.*callback);
            extra.*callback = nullptr;
            Call(slot, hook, fn);
            Extra& after = *_slots[slot].Data;
            if (!(after.*callback))
                after.*callback = std::move(fn);
        }
    }
    const std::uint32_t index = _slots[slot].Dense;
    return index != kNone && _hot[index].State == TweenState::Running;
}

template <typename F>
bool Tweens::Call(std::uint32_t slot, const char* hook, F&& code) {
    const auto describe = [&] {
        const Object* owner = ObjectTable::Resolve(_slots[slot].Data->Owner);
        return owner != nullptr ? "tween of " + TypeNameOf(*owner) : std::string("tween");
    };
    if (RunUserCode(*_log, describe, hook, code))
        return true;
    const std::uint32_t index = _slots[slot].Dense;
    if (index != kNone && IsActiveState(_hot[index].State))
        End(_hot[index], TweenState::Killed);
    return false;
}

void Tweens::End(Hot& hot, TweenState state) {
    const auto index = static_cast<std::size_t>(&hot - _hot.data());
    if (_ended == 0 || index < _firstEnded)
        _firstEnded = index;
    hot.State = state;
    _slots[hot.Slot].Last = state;
    ++_ended;
}

void Tweens::Sweep() {
    if (_ended == 0)
        return;
    _ended = 0;
    _released.clear();
    // Everything in front of the first ended entry stays where it is.
    std::size_t kept = _firstEnded;
    for (std::size_t read = _firstEnded; read < _hot.size(); ++read) {
        const Hot& h = _hot[read];
        if (!IsActiveState(h.State)) {
            _slots[h.Slot].Dense = kNone;
            _released.push_back(h.Slot);
            continue;
        }
        if (kept != read)
            _hot[kept] = h;
        _slots[_hot[kept].Slot].Dense = static_cast<std::uint32_t>(kept);
        ++kept;
    }
    _hot.resize(kept);
    // Dropping callbacks runs destructors of whatever they captured: the list is whole by now,
    // and the slots are handed back only afterwards (such a destructor may make tweens).
    for (std::size_t i = 0; i < _released.size(); ++i)
        _slots[_released[i]].Data->Reset();
    for (std::size_t i = 0; i < _released.size(); ++i) {
        const std::uint32_t slot = _released[i];
        _handles.Release(TweenHandle{slot, _slots[slot].Generation});
    }
}

}  // namespace engine
