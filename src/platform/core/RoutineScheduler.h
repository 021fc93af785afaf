// Keeps the running routines of a world and resumes them at stage 5 of each frame. Each entry is
// an explicit state machine; the list is walked by index so routines may start or stop others
// (themselves included) while it runs, and finished entries are removed after the walk. An entry
// holds a copy of its routine's wait, so the walk decides what is due from the list alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Routine.h"

namespace engine {

class Component;
class ILog;
class Time;

/// Identifies one started routine; 0 means none.
struct RoutineHandle {
    std::uint64_t Id = 0;
    explicit operator bool() const { return Id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

/// Life of a routine entry: Created (before its first step), Waiting, Running (inside a
/// resume), Done (returned or failed), Killed (stopped; its frame is destroyed).
enum class RoutineState : std::uint8_t { Created, Waiting, Running, Done, Killed };

class RoutineScheduler {
public:
    /// `time` must outlive the scheduler; `log` receives routine failures.
    RoutineScheduler(const Time& time, ILog& log);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Runs the routine's first step now, on behalf of `host`, and keeps it if it waits.
    /// An invalid (empty) routine gives no handle.
    RoutineHandle Start(Component& host, Routine routine);
    /// Ends the routine: its frame (and any nested one) is destroyed, at once when it is
    /// suspended, as soon as it suspends when it is the one running. Unknown handles are ignored.
    void Stop(RoutineHandle handle);
    /// Stops every routine started on `host`.
    void StopAll(const Component& host);
    /// Stops every routine (world teardown).
    void StopEverything();

    /// Stage 5: resumes every routine whose wait is due. Routines started during the walk run
    /// their first step inside Start and are resumed from the next frame on.
    void ResumeDue();

    /// State of a routine; Done for one that finished and was removed, or is unknown.
    RoutineState StateOf(RoutineHandle handle) const;
    /// True while the routine has not ended (Created, Waiting or Running).
    bool IsAlive(RoutineHandle handle) const;
    /// Routines that have not ended.
    std::size_t AliveCount() const;
    /// Routines started on `host` that have not ended.
    std::size_t AliveCount(const Component& host) const;

    /// Clocks that waits are measured on: frame number, scaled and real seconds.
    int Frame() const;
    double ScaledNow() const;
    double RealNow() const;

    /// True while a routine step or a walk is under way (objects must not be freed then).
    bool Busy() const { return _busy > 0; }

    void SetLog(ILog& log) { _log = &log; }

private:
    struct Entry {
        // Read by the walk for every routine.
        RoutineState State;
        detail::WaitKind Kind;
        bool ResumeWhen;
        int Frame;                     ///< frame in which the wait began
        double ResumeAt;               ///< clock value at which a timed wait is due
        bool (*Test)(void*);           ///< predicate waits
        void* Predicate;               ///< predicate waits
        std::coroutine_handle<> Leaf;  ///< innermost suspended routine: the one to resume
        // Read when a routine starts, ends or is looked up.
        std::uint64_t Id;
        Routine::Handle Root;
        Component* Host;
    };

    std::size_t IndexOf(std::uint64_t id) const;  ///< entries are kept sorted by id
    // The walk's hot path, inlined into it (defined in the .cpp, used only there).
    inline bool IsDue(const Entry& entry) const;
    inline void Step(std::size_t index);
    void EndStep(std::size_t index);  ///< stopped, finished or suspended on a foreign awaitable
    bool PredicateDue(std::size_t index);
    void Arm(Entry& entry,
             const detail::WaitState& wait);  ///< the rest of a timed or predicate wait
    void Finish(std::size_t index, RoutineState state);
    /// Ends the routines of `host`, or every routine when it is nullptr.
    void StopWhere(const Component* host);
    void Compact();
    void LogFailure(const Component* host, std::exception_ptr error);

    const Time* _time;
    ILog* _log;
    std::vector<Entry> _entries;
    std::uint64_t _nextId = 0;
    int _busy = 0;        ///< nesting of walks and resumes; entries are compacted only at zero
    bool _ended = false;  ///< some entry has ended since the last compaction
};

}  // namespace engine
