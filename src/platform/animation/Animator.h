// Drives an animation state machine from parameters that game code sets by hashed name
// (Animator::StringToHash("Die"), resolved once when a component is created). Transitions are
// evaluated at stage 7 of each frame; the parameters, the current state and the triggers set
// in a frame stay readable for tests and for the renderer's poses.
//
// Without a controller the animator accepts any parameter, typed by its first setter (objects
// built in code, tests). With one, parameters it does not declare, or set with the wrong type,
// are ignored with one warning each, as an engine does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/core/Component.h"

namespace engine {

class Animator : public Component {
public:
    /// A stable hash of a parameter or state name: CRC-32 of its bytes, as a signed int.
    static constexpr int StringToHash(std::string_view name) noexcept {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (const char ch : name) {
            crc ^= static_cast<std::uint8_t>(ch);
            for (int bit = 0; bit < 8; ++bit) {
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            }
        }
        return static_cast<int>(crc ^ 0xFFFFFFFFu);
    }

    /// A trigger set in some frame.
    struct TriggerRecord {
        int Hash;
        int Frame;
    };

    Animator();
    explicit Animator(std::shared_ptr<const AnimatorController> controller);

    /// Replaces the state machine and rebinds.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& Controller() const { return _controller; }

    void SetBool(int hash, bool value);
    bool GetBool(int hash) const;
    void SetFloat(int hash, float value);
    float GetFloat(int hash) const;
    void SetInteger(int hash, int value);
    int GetInteger(int hash) const;
    /// Sets a trigger: it stays set until a transition uses it up, ResetTrigger or Rebind.
    void SetTrigger(int hash);
    void ResetTrigger(int hash);
    /// The trigger is set and not yet used up.
    bool IsTriggerSet(int hash) const;
    /// SetTrigger was called for it during the current frame (used up or not).
    bool WasTriggered(int hash) const;
    /// Every SetTrigger call, oldest first (the oldest are dropped past 256 entries).
    const std::vector<TriggerRecord>& TriggerHistory() const { return _history; }
    /// SetTrigger calls for one hash still in the history.
    int TriggerCount(int hash) const;
    void ClearTriggerHistory() { _history.clear(); }

    /// By-name forms of the setters and getters.
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
    int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    bool WasTriggered(std::string_view name) const { return WasTriggered(StringToHash(name)); }

    /// True when a parameter with this hash exists (declared, or set once without a controller).
    bool HasParameter(int hash) const;

    /// Every parameter back to its default, triggers cleared, back to the entry state at time 0.
    void Rebind();
    /// Jumps to a state by name (std::invalid_argument when the controller has none such).
    void Play(std::string_view stateName);

    /// Name of the current state ("" without a controller).
    const std::string& CurrentStateName() const;
    bool IsInState(std::string_view stateName) const { return CurrentStateName() == stateName; }
    /// Plays of the current state so far (1 = one full length).
    float NormalizedTime() const;
    /// Times Rebind ran (tests check resets).
    int RebindCount() const { return _rebindCount; }

    void LateUpdate() override;

private:
    struct Parameter {
        int Hash;
        AnimatorParameterType Type;
        float FloatValue = 0.0f;
        int IntValue = 0;
        bool BoolValue = false;  ///< bools and triggers
    };

    Parameter* Find(int hash);
    const Parameter* Find(int hash) const;
    /// The parameter to write, or nullptr (after a warning) when the write is refused.
    Parameter* Writable(int hash, AnimatorParameterType type);
    void Warn(int hash, const std::string& problem);
    bool Holds(const AnimatorController::CompiledCondition& condition) const;
    void Enter(int state);

    std::shared_ptr<const AnimatorController> _controller;
    std::vector<Parameter> _parameters;  ///< controller order, then free ones in first-set order
    std::vector<TriggerRecord> _history;
    std::vector<int> _warned;
    int _state = -1;
    float _stateTime = 0.0f;
    int _rebindCount = 0;
};

}  // namespace engine
