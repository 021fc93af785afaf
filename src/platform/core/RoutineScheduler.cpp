#include "platform/core/RoutineScheduler.h"

#include <algorithm>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/UserCode.h"

namespace engine {

using detail::WaitKind;
using detail::WaitState;

namespace {

// Clocks are sums of frame times; a wait of 1 s stepped in 0.1 s frames must end on the tenth.
constexpr double ClockTolerance = 1e-6;

/// What a removed place in a list points at: the walk passes over it like any record that is not
/// due, so the hot loop needs no check of its own. Never written.
WaitState* Dead() {
    static WaitState dead = [] {
        WaitState w;
        w.Kind = WaitKind::Dead;
        return w;
    }();
    return &dead;
}

/// Innermost routine of a nested chain, for a routine that suspended on an awaitable of its own.
Routine::Handle LeafOf(Routine::Handle root) {
    Routine::Handle leaf = root;
    while (leaf.promise().Child)
        leaf = leaf.promise().Child;
    return leaf;
}

/// Holds the scheduler busy for a scope, so list places keep their indices.
struct BusyScope {
    int& Busy;
    explicit BusyScope(int& busy) : Busy(busy) { ++Busy; }
    ~BusyScope() { --Busy; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

}  // namespace

RoutineScheduler::RoutineScheduler(const Time& time, ILog& log) : _time(&time), _log(&log) {}

RoutineScheduler::~RoutineScheduler() {
    StopEverything();
}

RoutineHandle RoutineScheduler::Start(Component& host, Routine routine) {
    if (!routine.Valid())
        return {};
    const Routine::Handle root = routine.Release();
    WaitState& record = root.promise().Wait;
    const RoutineHandle id = _ids.Acquire();
    if (_slots.size() <= id.Index)
        _slots.resize(id.Index + 1);
    _slots[id.Index] = {&record, root, &host, id};
    record.Kind = WaitKind::Other;
    record.Leaf = root;
    record.Slot = id.Index;
    record.InLive = false;
    record.Pos = static_cast<std::uint32_t>(_started.size());
    _started.push_back({&record, _time->frameCount()});
    // Room for it in the walked list now: the merge at its first walk, often in a frame that
    // starts nothing, must not allocate.
    if (_live.capacity() < _live.size() + _started.size())
        _live.reserve(2 * (_live.size() + _started.size()));
    ++host._routineCount;
    {
        BusyScope busy(_busy);
        Resume(record);
        AfterStep(record);
    }
    Compact();
    return id;
}

WaitState* RoutineScheduler::RecordOf(RoutineHandle handle) const {
    return _ids.IsLive(handle) ? _slots[handle.Index].Record : nullptr;
}

bool RoutineScheduler::IsRunning(const WaitState& record) const {
    return _current == &record || std::find(_stack.begin(), _stack.end(), &record) != _stack.end();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    WaitState* record = RecordOf(handle);
    if (record == nullptr || record->Stop)
        return;
    {
        BusyScope busy(_busy);
        StopRecord(*record);
    }
    Compact();
}

void RoutineScheduler::StopRecord(WaitState& record) {
    if (IsRunning(record)) {
        // Its frame is executing (or its predicate is): it ends when it next suspends.
        record.Stop = true;
        _stopAsked = true;
        ++_stopping;
        return;
    }
    Finish(record);
}

void RoutineScheduler::StopAll(const Component& host) {
    if (host._routineCount == 0)
        return;
    StopWhere(&host);
}

void RoutineScheduler::StopEverything() {
    StopWhere(nullptr);
}

void RoutineScheduler::StopWhere(const Component* host) {
    {
        BusyScope busy(_busy);
        // By index, reading each place afresh: destroying a frame may start or stop routines.
        const auto stopIn = [&](auto& list, auto recordAt) {
            for (std::size_t i = 0; i < list.size(); ++i) {
                WaitState* record = recordAt(list[i]);
                if (record->Kind == WaitKind::Dead || record->Stop)
                    continue;
                if (host != nullptr && _slots[record->Slot].Host != host)
                    continue;
                StopRecord(*record);
            }
        };
        stopIn(_live, [](WaitState* r) { return r; });
        stopIn(_started, [](const Started& s) { return s.Record; });
    }
    Compact();
}

void RoutineScheduler::ResumeDue() {
    const int frame = _time->frameCount();
    if (frame == _lastWalkFrame)
        return;
    _lastWalkFrame = frame;
    {
        BusyScope busy(_busy);
        MergeStarted();
        // Nothing is added to this list during the walk (starts wait in _started), and places
        // are only emptied, so the count and the indices hold; each place is read afresh.
        const std::size_t count = _live.size();
        for (std::size_t i = 0; i < count; ++i) {
            WaitState* record = _live[i];
            if (record->Kind == WaitKind::NextFrame) [[likely]] {
                _current = record;
                record->Leaf.resume();
                // Waiting one more frame, and nobody stopped it: nothing else to do.
                if (record->Kind != WaitKind::NextFrame || _stopAsked) [[unlikely]] {
                    _current = nullptr;
                    _stopAsked = false;
                    AfterStep(*record);
                }
            } else {
                _current = nullptr;
                StepSlow(*record);
            }
        }
        _current = nullptr;
    }
    Compact();
}

void RoutineScheduler::MergeStarted() {
    const int now = _time->frameCount();
    std::size_t due = 0;
    for (; due < _started.size() && _started[due].Frame < now; ++due) {
        WaitState* record = _started[due].Record;
        if (record->Kind == WaitKind::Dead)
            continue;
        record->InLive = true;
        record->Pos = static_cast<std::uint32_t>(_live.size());
        _live.push_back(record);
    }
    if (due == 0)
        return;
    _started.erase(_started.begin(), _started.begin() + static_cast<std::ptrdiff_t>(due));
    for (std::size_t i = 0; i < _started.size(); ++i) {
        if (_started[i].Record->Kind != WaitKind::Dead)
            _started[i].Record->Pos = static_cast<std::uint32_t>(i);
    }
}

void RoutineScheduler::Resume(WaitState& record) {
    _stack.push_back(_current);
    _current = &record;
    record.Leaf.resume();
    _current = _stack.back();
    _stack.pop_back();
}

void RoutineScheduler::StepSlow(WaitState& record) {
    switch (record.Kind) {
        case WaitKind::Dead:
            return;
        case WaitKind::Ended:  // finished outside a step (resumed by a foreign awaitable)
            AfterStep(record);
            return;
        case WaitKind::NextFrame:
        case WaitKind::Other:
            break;
        case WaitKind::ScaledSeconds:
            if (_time->timeAsDouble() + ClockTolerance < record.Seconds)
                return;
            break;
        case WaitKind::RealSeconds:
            if (_time->realtimeSinceStartupAsDouble() + ClockTolerance < record.Seconds)
                return;
            break;
        case WaitKind::Predicate: {
            // Counted as running meanwhile, so a predicate that stops its own routine does not
            // destroy the frame it runs in.
            bool due = false;
            _stack.push_back(_current);
            _current = &record;
            const Component* host = _slots[record.Slot].Host;
            const bool ok = RunUserCode(
                *_log, [&] { return DescribeCall(*host, "routine predicate"); }, {},
                [&] { due = record.Test(record.Predicate) == record.ResumeWhen; });
            _current = _stack.back();
            _stack.pop_back();
            if (!ok || record.Stop) {
                Finish(record);
                return;
            }
            if (!due)
                return;
            break;
        }
    }
    // The awaiter of this wait goes away with the resume: nothing may point at it afterwards.
    record.Kind = WaitKind::Other;
    Resume(record);
    AfterStep(record);
}

void RoutineScheduler::AfterStep(WaitState& record) {
    if (record.Stop) {
        Finish(record);
        return;
    }
    switch (record.Kind) {
        case WaitKind::NextFrame:
        case WaitKind::Predicate:
        case WaitKind::Dead:
            return;
        case WaitKind::ScaledSeconds:
            record.Seconds += _time->timeAsDouble();
            return;
        case WaitKind::RealSeconds:
            record.Seconds += _time->realtimeSinceStartupAsDouble();
            return;
        case WaitKind::Other:
            // Suspended on an awaitable of its own: resumed at the next walk, innermost first.
            record.Leaf = LeafOf(_slots[record.Slot].Root);
            return;
        case WaitKind::Ended: {
            const Slot& slot = _slots[record.Slot];
            if (std::exception_ptr error = slot.Root.promise().Error) {
                const Component* host = slot.Host;
                RunUserCode(
                    *_log, [&] { return DescribeCall(*host, "routine"); }, {},
                    [&] { std::rethrow_exception(error); });
            }
            Finish(record);
            return;
        }
    }
}

void RoutineScheduler::Finish(WaitState& record) {
    Slot slot = std::exchange(_slots[record.Slot], {});
    if (record.InLive) {
        _live[record.Pos] = Dead();
    } else {
        _started[record.Pos].Record = Dead();
    }
    _holes = true;
    if (record.Stop)
        --_stopping;
    _ids.Release(slot.Id);
    if (slot.Host != nullptr && slot.Host->_routineCount > 0)
        --slot.Host->_routineCount;
    // Destroying the frame runs its destructors, which may start or stop routines.
    slot.Root.destroy();
}

void RoutineScheduler::Compact() {
    if (_busy > 0 || !_holes)
        return;
    _holes = false;
    std::erase(_live, Dead());
    for (std::size_t i = 0; i < _live.size(); ++i)
        _live[i]->Pos = static_cast<std::uint32_t>(i);
    std::erase_if(_started, [](const Started& s) { return s.Record == Dead(); });
    for (std::size_t i = 0; i < _started.size(); ++i)
        _started[i].Record->Pos = static_cast<std::uint32_t>(i);
}

RoutineState RoutineScheduler::StateOf(RoutineHandle handle) const {
    const WaitState* record = RecordOf(handle);
    if (record == nullptr)
        return RoutineState::Done;
    if (record->Stop)
        return RoutineState::Killed;
    return IsRunning(*record) ? RoutineState::Running : RoutineState::Waiting;
}

bool RoutineScheduler::IsAlive(RoutineHandle handle) const {
    const WaitState* record = RecordOf(handle);
    return record != nullptr && !record->Stop;
}

std::size_t RoutineScheduler::AliveCount() const {
    return _ids.LiveCount() - _stopping;
}

std::size_t RoutineScheduler::AliveCount(const Component& host) const {
    return static_cast<std::size_t>(std::count_if(_slots.begin(), _slots.end(), [&](const Slot& s) {
        return s.Host == &host && s.Record != nullptr && !s.Record->Stop;
    }));
}

int RoutineScheduler::Frame() const {
    return _time->frameCount();
}
double RoutineScheduler::ScaledNow() const {
    return _time->timeAsDouble();
}
double RoutineScheduler::RealNow() const {
    return _time->realtimeSinceStartupAsDouble();
}

}  // namespace engine
