// Play-time tracking: how long the application has run and how long has been spent in levels,
// over all launches, and the time of the current level, in seconds.
#pragma once

namespace KOZ::PrototypeTemplate {

class IProtoTimeManager {
public:
    virtual ~IProtoTimeManager() = default;

    /// Seconds the application clock has run, over all launches.
    virtual float TotalAppTime() const = 0;
    /// Seconds the level clock has run, over all launches.
    virtual float TotalPlayedTime() const = 0;
    /// Seconds of the current level.
    virtual float LevelTime() const = 0;
    virtual void StartTrackingAppTime() = 0;
    virtual void StartTrackingLevelTime() = 0;
    virtual void StopTrackingLevelTime() = 0;
    virtual void PauseTrackingLevelTime() = 0;
    virtual void ResumeTrackingLevelTime() = 0;
};

}  // namespace KOZ::PrototypeTemplate
