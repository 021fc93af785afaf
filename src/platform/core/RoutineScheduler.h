// Keeps the running routines of a world and resumes them at stage 5 of each frame. Each routine
// is an explicit state machine whose record lives in its own frame (detail::WaitState); the
// scheduler keeps the records in start order and walks them by index, so routines may start or
// stop others (themselves included) while it runs. Nothing holds a reference into a list across
// user code; removed places are emptied during a walk and compacted after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace engine {

class Component;
class ILog;
class Time;

struct RoutineTag;
/// Identifies one started routine (slot and generation); none when empty, stale once it ended.
using RoutineHandle = Handle<RoutineTag>;

/// Life of a routine: Created (before its first step, which runs inside Start, so StateOf never
/// reports it), Waiting, Running (inside a resume), Done (returned, failed, or unknown), Killed
/// (stopped while it ran; its frame goes when it suspends).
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

    /// Stage 5: resumes every routine whose wait is due, in start order. Routines started during
    /// the walk run their first step inside Start and are resumed from the next frame on. A
    /// second call in the same frame does nothing.
    void ResumeDue();

    /// State of a routine; Done for one that finished and was removed, or is unknown.
    RoutineState StateOf(RoutineHandle handle) const;
    /// True while the routine has not ended (Waiting or Running).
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
    struct Slot {
        detail::WaitState* Record = nullptr;
        Routine::Handle Root;
        Component* Host = nullptr;
        RoutineHandle Id;
    };
    struct Started {
        detail::WaitState* Record;
        int Frame;  ///< frame of the start: first resumed in a later one
    };

    detail::WaitState* RecordOf(RoutineHandle handle) const;
    bool IsRunning(const detail::WaitState& record) const;
    /// Resumes the record's routine, or runs its predicate, marked as running meanwhile.
    void StepSlow(detail::WaitState& record);
    void Resume(detail::WaitState& record);
    /// After a step: stopped, ended, or what to wait for next.
    void AfterStep(detail::WaitState& record);
    /// Ends the routine: its places are emptied and its frame destroyed.
    void Finish(detail::WaitState& record);
    /// Stops one routine: now when it is suspended, at its next suspension when it runs.
    void StopRecord(detail::WaitState& record);
    /// Ends the routines of `host`, or every routine when it is nullptr.
    void StopWhere(const Component* host);
    void MergeStarted();
    void Compact();

    const Time* _time;
    ILog* _log;
    HandleSlots<RoutineTag> _ids;
    std::vector<Slot> _slots;                ///< by handle index
    std::vector<detail::WaitState*> _live;   ///< resumed by the walk, in start order
    std::vector<Started> _started;           ///< started, waiting for their first walk
    detail::WaitState* _current = nullptr;   ///< the routine being stepped
    std::vector<detail::WaitState*> _stack;  ///< routines stepping under it (nested starts)
    int _lastWalkFrame = -1;
    int _busy = 0;              ///< nesting of walks and steps; lists are compacted only at zero
    bool _holes = false;        ///< some place has been emptied since the last compaction
    bool _stopAsked = false;    ///< a running routine was stopped during the current step
    std::size_t _stopping = 0;  ///< stopped while running, not yet suspended
};

}  // namespace engine
