#include "platform/core/RoutineScheduler.h"

#include <algorithm>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace engine {

namespace {

constexpr std::size_t NotFound = static_cast<std::size_t>(-1);
// Clocks are sums of frame times; a wait of 1 s stepped in 0.1 s frames must end on the tenth.
constexpr double ClockTolerance = 1e-6;

bool Alive(RoutineState state) {
    return state == RoutineState::Created || state == RoutineState::Waiting ||
           state == RoutineState::Running;
}

/// Innermost routine of a nested chain, for a routine that suspended on an awaitable of its own.
Routine::Handle Leaf(Routine::Handle root) {
    Routine::Handle leaf = root;
    while (leaf.promise().Child)
        leaf = leaf.promise().Child;
    return leaf;
}

/// Holds the scheduler busy for a scope, so entries keep their indices.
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
    Routine::Handle root = routine.Release();
    const std::uint64_t id = ++_nextId;
    Entry entry{};
    entry.State = RoutineState::Created;
    entry.Leaf = root;
    entry.Id = id;
    entry.Root = root;
    entry.Host = &host;
    _entries.push_back(entry);
    ++host._routineCount;
    {
        BusyScope busy(_busy);
        Step(_entries.size() - 1);
    }
    Compact();
    return {id};
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    const std::size_t index = IndexOf(handle.Id);
    if (index == NotFound || !Alive(_entries[index].State))
        return;
    if (_entries[index].State == RoutineState::Running) {
        // Its frame is executing: it ends when it next suspends.
        _entries[index].State = RoutineState::Killed;
        _ended = true;
        return;
    }
    {
        BusyScope busy(_busy);
        Finish(index, RoutineState::Killed);
    }
    Compact();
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
        // Indexed walk: destroying a frame may start or stop routines.
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            if ((host != nullptr && _entries[i].Host != host) || !Alive(_entries[i].State))
                continue;
            if (_entries[i].State == RoutineState::Running) {
                _entries[i].State = RoutineState::Killed;
                _ended = true;
            } else {
                Finish(i, RoutineState::Killed);
            }
        }
    }
    Compact();
}

void RoutineScheduler::ResumeDue() {
    {
        BusyScope busy(_busy);
        // Routines started during the walk are past `count`; they wait for the next frame.
        const std::size_t count = _entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (_entries[i].State != RoutineState::Waiting)
                continue;
            const bool due = _entries[i].Kind == detail::WaitKind::Predicate ? PredicateDue(i)
                                                                             : IsDue(_entries[i]);
            if (due)
                Step(i);
        }
    }
    Compact();
}

bool RoutineScheduler::IsDue(const Entry& entry) const {
    // Every wait lasts at least until the next frame.
    const bool nextFrame = entry.Frame < _time->frameCount();
    switch (entry.Kind) {
        case detail::WaitKind::NextFrame:
            return nextFrame;
        case detail::WaitKind::None:
            return true;
        case detail::WaitKind::ScaledSeconds:
            return nextFrame && _time->timeAsDouble() + ClockTolerance >= entry.ResumeAt;
        case detail::WaitKind::RealSeconds:
            return nextFrame &&
                   _time->realtimeSinceStartupAsDouble() + ClockTolerance >= entry.ResumeAt;
        case detail::WaitKind::Predicate:
            break;  // user code that may throw: PredicateDue
    }
    return false;
}

/// Checks a predicate wait; a predicate that throws ends its routine.
bool RoutineScheduler::PredicateDue(std::size_t index) {
    if (_entries[index].Frame >= _time->frameCount())
        return false;
    // Copied out: the predicate may start routines, which moves the list.
    bool (*const test)(void*) = _entries[index].Test;
    void* const predicate = _entries[index].Predicate;
    const bool resumeWhen = _entries[index].ResumeWhen;
    try {
        return test(predicate) == resumeWhen;
    } catch (...) {
        LogFailure(_entries[index].Host, std::current_exception());
        Finish(index, RoutineState::Done);
        return false;
    }
}

void RoutineScheduler::Step(std::size_t index) {
    const std::coroutine_handle<> leaf = _entries[index].Leaf;
    _entries[index].State = RoutineState::Running;
    // The awaiter the routine suspends on fills the chain's record in again; it stays empty
    // when the routine ends or suspends on an awaitable of its own.
    detail::WaitState& wait = _entries[index].Root.promise().Wait;
    wait.Kind = detail::WaitKind::None;
    wait.Leaf = {};
    leaf.resume();  // every caller holds the scheduler busy
    // The vector may have grown during the step: look the entry up again.
    Entry& entry = _entries[index];
    if (entry.State != RoutineState::Running || !wait.Leaf) {
        EndStep(index);
        return;
    }
    entry.State = RoutineState::Waiting;
    entry.Kind = wait.Kind;
    entry.Frame = _time->frameCount();
    entry.Leaf = wait.Leaf;
    if (wait.Kind != detail::WaitKind::NextFrame)
        Arm(entry, wait);
}

void RoutineScheduler::EndStep(std::size_t index) {
    Entry& entry = _entries[index];
    if (entry.State == RoutineState::Killed) {
        Finish(index, RoutineState::Killed);
    } else if (entry.Root.done()) {
        if (std::exception_ptr error = entry.Root.promise().Error)
            LogFailure(entry.Host, error);
        Finish(index, RoutineState::Done);
    } else {
        // Suspended on an awaitable of its own: resumed at the next walk, innermost first.
        entry.State = RoutineState::Waiting;
        entry.Kind = detail::WaitKind::None;
        entry.Frame = _time->frameCount();
        entry.Leaf = Leaf(entry.Root);
    }
}

void RoutineScheduler::Arm(Entry& entry, const detail::WaitState& wait) {
    switch (wait.Kind) {
        case detail::WaitKind::ScaledSeconds:
            entry.ResumeAt = _time->timeAsDouble() + wait.Seconds;
            break;
        case detail::WaitKind::RealSeconds:
            entry.ResumeAt = _time->realtimeSinceStartupAsDouble() + wait.Seconds;
            break;
        case detail::WaitKind::Predicate:
            entry.Test = wait.Test;
            entry.Predicate = wait.Predicate;
            entry.ResumeWhen = wait.ResumeWhen;
            break;
        case detail::WaitKind::None:
        case detail::WaitKind::NextFrame:
            break;
    }
}

void RoutineScheduler::Finish(std::size_t index, RoutineState state) {
    Entry& entry = _entries[index];
    Routine::Handle root = std::exchange(entry.Root, {});
    entry.State = state;
    _ended = true;
    if (entry.Host != nullptr && entry.Host->_routineCount > 0)
        --entry.Host->_routineCount;
    // Destroying the frame runs its destructors, which may start or stop routines.
    if (root)
        root.destroy();
}

void RoutineScheduler::Compact() {
    if (_busy > 0 || !_ended)
        return;
    _ended = false;
    std::erase_if(_entries, [](const Entry& e) { return !Alive(e.State); });
}

std::size_t RoutineScheduler::IndexOf(std::uint64_t id) const {
    if (id == 0)
        return NotFound;
    auto it = std::lower_bound(_entries.begin(), _entries.end(), id,
                               [](const Entry& e, std::uint64_t v) { return e.Id < v; });
    if (it == _entries.end() || it->Id != id)
        return NotFound;
    return static_cast<std::size_t>(it - _entries.begin());
}

RoutineState RoutineScheduler::StateOf(RoutineHandle handle) const {
    const std::size_t index = IndexOf(handle.Id);
    return index == NotFound ? RoutineState::Done : _entries[index].State;
}

bool RoutineScheduler::IsAlive(RoutineHandle handle) const {
    return Alive(StateOf(handle));
}

std::size_t RoutineScheduler::AliveCount() const {
    return static_cast<std::size_t>(std::count_if(_entries.begin(), _entries.end(),
                                                  [](const Entry& e) { return Alive(e.State); }));
}

std::size_t RoutineScheduler::AliveCount(const Component& host) const {
    return static_cast<std::size_t>(
        std::count_if(_entries.begin(), _entries.end(),
                      [&](const Entry& e) { return e.Host == &host && Alive(e.State); }));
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

void RoutineScheduler::LogFailure(const Component* host, std::exception_ptr error) {
    const std::string what = DescribeException(error);
    std::string message = "Routine";
    if (host != nullptr) {
        message += " on '" + host->GetGameObject().Name() + "' (" + TypeNameOf(*host) + ")";
    }
    message += " failed: " + what;
    _log->LogError(message);
}

}  // namespace engine
