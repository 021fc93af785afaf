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
    root.promise().Scheduler = this;
    const std::uint64_t id = ++_nextId;
    _entries.push_back({id, root, &host, RoutineState::Created});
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
    {
        BusyScope busy(_busy);
        // Indexed walk: destroying a frame may start or stop routines.
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            if (_entries[i].Host != &host || !Alive(_entries[i].State))
                continue;
            if (_entries[i].State == RoutineState::Running) {
                _entries[i].State = RoutineState::Killed;
            } else {
                Finish(i, RoutineState::Killed);
            }
        }
    }
    Compact();
}

void RoutineScheduler::StopEverything() {
    {
        BusyScope busy(_busy);
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            if (!Alive(_entries[i].State))
                continue;
            if (_entries[i].State == RoutineState::Running) {
                _entries[i].State = RoutineState::Killed;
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
            bool due = false;
            try {
                due = IsDue(i);
            } catch (...) {
                LogFailure(_entries[i].Host, std::current_exception());
                Finish(i, RoutineState::Done);
                continue;
            }
            if (due)
                Step(i);
        }
    }
    Compact();
}

bool RoutineScheduler::IsDue(std::size_t index) {
    const detail::WaitState& wait = Leaf(_entries[index].Root).promise().Wait;
    const int frame = Frame();
    switch (wait.Kind) {
        case detail::WaitKind::None:
            return true;
        case detail::WaitKind::NextFrame:
            return frame > wait.Frame;
        case detail::WaitKind::ScaledSeconds:
            return frame > wait.Frame && ScaledNow() + ClockTolerance >= wait.ResumeAt;
        case detail::WaitKind::RealSeconds:
            return frame > wait.Frame && RealNow() + ClockTolerance >= wait.ResumeAt;
        case detail::WaitKind::Predicate:
            return frame > wait.Frame && wait.Test(wait.Predicate) == wait.ResumeWhen;
        case detail::WaitKind::Nested:
            return false;
    }
    return false;
}

void RoutineScheduler::Step(std::size_t index) {
    _entries[index].State = RoutineState::Running;
    Routine::Handle leaf = Leaf(_entries[index].Root);
    leaf.promise().Wait.Kind = detail::WaitKind::None;
    {
        BusyScope busy(_busy);
        leaf.resume();
    }
    // The vector may have grown during the step: look the entry up again.
    Entry& entry = _entries[index];
    if (entry.State == RoutineState::Killed) {
        Finish(index, RoutineState::Killed);
    } else if (entry.Root.done()) {
        if (std::exception_ptr error = entry.Root.promise().Error)
            LogFailure(entry.Host, error);
        Finish(index, RoutineState::Done);
    } else {
        entry.State = RoutineState::Waiting;
    }
}

void RoutineScheduler::Finish(std::size_t index, RoutineState state) {
    Entry& entry = _entries[index];
    Routine::Handle root = std::exchange(entry.Root, {});
    entry.State = state;
    if (entry.Host != nullptr && entry.Host->_routineCount > 0)
        --entry.Host->_routineCount;
    // Destroying the frame runs its destructors, which may start or stop routines.
    if (root)
        root.destroy();
}

void RoutineScheduler::Compact() {
    if (_busy > 0)
        return;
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
    std::string what = "unknown exception";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    std::string message = "Routine";
    if (host != nullptr) {
        message += " on '" + host->GetGameObject().Name() + "' (" + TypeNameOf(*host) + ")";
    }
    message += " failed: " + what;
    _log->LogError(message);
}

}  // namespace engine
