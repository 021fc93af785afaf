/*
 * Keeps parameters in a flat list searched by hash and steps the controller's state machine over
 * them. SetController fills the list in the controller's order, and Rebind and Holds rely on that
 * order when they index it by position. Setters go through Writable, which decides whether a write
 * is accepted; LateUpdate then reads the values, fires at most one transition a frame and uses up
 * the triggers it needed. Triggers are also logged in a history that transitions leave untouched.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace engine {

namespace {

constexpr std::size_t kHistoryLimit = 256;
// Parameters an animator without a controller can take on before its list grows: game code sets
// its few ("IsWalking", "Die") first in the middle of play.
constexpr std::size_t kReservedParameters = 8;

const char* TypeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Float:
            return "float";
        case AnimatorParameterType::Int:
            return "int";
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Trigger:
            return "trigger";
    }
    // Reached only by a value outside the enum.
    return "?";
}

// CurrentStateName returns a reference, so the name for "no state" needs an object that outlives
// the call.
const std::string kNoState;

}  // namespace

Animator::Animator(std::shared_ptr<const AnimatorController> controller) : Animator() {
    SetController(std::move(controller));
}

// Parameters set freely before this call are dropped, and hashes already warned about may warn
// again. The trigger history is kept.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    _controller = std::move(controller);
    _parameters.clear();
    _warned.clear();
    if (_controller != nullptr) {
        for (const AnimatorParameter& p : _controller->Parameters()) {
            // One entry per declared parameter, in the same order: skipping or sorting any here
            // would make compiled conditions read the wrong parameter.
            _parameters.push_back({StringToHash(p.Name), p.Type});
        }
    }
    Rebind();
    // Rebind has just counted itself; installing a controller is not to show up as a reset.
    _rebindCount = 0;
}

Animator::Parameter* Animator::Find(int hash) {
    for (auto& p : _parameters) {
        if (p.Hash == hash)
            return &p;
    }
    return nullptr;
}

const Animator::Parameter* Animator::Find(int hash) const {
    for (const auto& p : _parameters) {
        if (p.Hash == hash)
            return &p;
    }
    return nullptr;
}

// Warns once per hash, whatever the problem, so a setter called every frame does not flood the
// log.
void Animator::Warn(int hash, const std::string& problem) {
    if (std::find(_warned.begin(), _warned.end(), hash) != _warned.end())
        return;
    _warned.push_back(hash);
    const std::string owner = GetGameObject().Name();
    GetWorld().Log().LogWarning("Animator on '" + owner + "': parameter " + std::to_string(hash) +
                                " " + problem);
}

Animator::Parameter* Animator::Writable(int hash, AnimatorParameterType type) {
    if (Parameter* p = Find(hash)) {
        if (p->Type == type)
            return p;
        Warn(hash, std::string("is a ") + TypeName(p->Type) + ", not a " + TypeName(type));
        return nullptr;
    }
    if (_controller != nullptr) {
        Warn(hash, "does not exist in controller '" + _controller->Name() + "'");
        return nullptr;
    }
    // Growing the list may move its elements, so the returned pointer is for immediate use and
    // must not be kept across another write.
    _parameters.push_back({hash, type});
    return &_parameters.back();
}

void Animator::SetBool(int hash, bool value) {
    if (Parameter* p = Writable(hash, AnimatorParameterType::Bool))
        p->BoolValue = value;
}

// Reading neither warns nor creates a parameter; an unknown hash gives false. A set trigger reads
// as true too, because it shares this field with bools.
bool Animator::GetBool(int hash) const {
    const Parameter* p = Find(hash);
    return p != nullptr && p->BoolValue;
}

void Animator::SetFloat(int hash, float value) {
    if (Parameter* p = Writable(hash, AnimatorParameterType::Float))
        p->FloatValue = value;
}

float Animator::GetFloat(int hash) const {
    const Parameter* p = Find(hash);
    return p != nullptr ? p->FloatValue : 0.0f;
}

void Animator::SetInteger(int hash, int value) {
    if (Parameter* p = Writable(hash, AnimatorParameterType::Int))
        p->IntValue = value;
}

int Animator::GetInteger(int hash) const {
    const Parameter* p = Find(hash);
    return p != nullptr ? p->IntValue : 0;
}

// Both constructors come through here, the other one by delegation, so the room is reserved either
// way.
Animator::Animator() {
    // The history is bounded: its room is taken once, not while triggers are set during play.
    _history.reserve(kHistoryLimit);
    _parameters.reserve(kReservedParameters);
}

// Setting a trigger twice before a transition uses it leaves one flag but two history records.
void Animator::SetTrigger(int hash) {
    Parameter* p = Writable(hash, AnimatorParameterType::Trigger);
    if (p == nullptr)
        return;
    p->BoolValue = true;
    if (_history.size() >= kHistoryLimit) {
        // Dropping 128 records at once means the rest are shifted once per 128 triggers instead of
        // on every call, and the list stays within its reserved room.
        _history.erase(_history.begin(), _history.begin() + kHistoryLimit / 2);
    }
    _history.push_back({hash, GetTime().frameCount()});
}

// Looks the parameter up without Writable, so an unknown hash is ignored silently. The type check
// keeps it from clearing a bool.
void Animator::ResetTrigger(int hash) {
    Parameter* p = Find(hash);
    if (p != nullptr && p->Type == AnimatorParameterType::Trigger)
        p->BoolValue = false;
}

bool Animator::IsTriggerSet(int hash) const {
    const Parameter* p = Find(hash);
    return p != nullptr && p->Type == AnimatorParameterType::Trigger && p->BoolValue;
}

bool Animator::WasTriggered(int hash) const {
    const int frame = GetTime().frameCount();
    // Records are appended in frame order, so the walk from the newest can stop at the first older
    // frame: in frame 10, records from 8, 10, 10 need two hash checks.
    for (auto it = _history.rbegin(); it != _history.rend() && it->Frame == frame; ++it) {
        if (it->Hash == hash)
            return true;
    }
    return false;
}

int Animator::TriggerCount(int hash) const {
    return static_cast<int>(
        std::count_if(_history.begin(), _history.end(),
                      [hash](const TriggerRecord& r) { return r.Hash == hash; }));
}

bool Animator::HasParameter(int hash) const {
    return Find(hash) != nullptr;
}

// Without a controller the parameters return to zero but stay listed with their types. The trigger
// history and the warned hashes are not touched.
void Animator::Rebind() {
    ++_rebindCount;
    const std::size_t declared = _controller != nullptr ? _controller->Parameters().size() : 0;
    for (std::size_t i = 0; i < _parameters.size(); ++i) {
        Parameter& p = _parameters[i];
        if (i < declared) {
            const AnimatorParameter& d = _controller->Parameters()[i];
            p.FloatValue = d.DefaultFloat;
            p.IntValue = d.DefaultInt;
            // A trigger starts cleared even if its declaration carries a true default.
            p.BoolValue = d.Type == AnimatorParameterType::Bool && d.DefaultBool;
        } else {
            p.FloatValue = 0.0f;
            p.IntValue = 0;
            p.BoolValue = false;
        }
    }
    // -1 stands for no state; LateUpdate and the state getters check for it before indexing.
    _state = _controller != nullptr ? _controller->EntryState() : -1;
    _stateTime = 0.0f;
}

// Enters the state at once, without checking conditions or using up triggers. Having no controller
// throws as well.
void Animator::Play(std::string_view stateName) {
    const int state = _controller != nullptr ? _controller->FindState(stateName) : -1;
    if (state < 0) {
        throw std::invalid_argument("Animator on '" + GetGameObject().Name() + "' has no state '" +
                                    std::string(stateName) + "'");
    }
    Enter(state);
}

const std::string& Animator::CurrentStateName() const {
    if (_controller == nullptr || _state < 0)
        return kNoState;
    return _controller->States()[static_cast<std::size_t>(_state)].Name;
}

float Animator::NormalizedTime() const {
    if (_controller == nullptr || _state < 0)
        return 0.0f;
    const AnimatorState& s = _controller->States()[static_cast<std::size_t>(_state)];
    const float t = _stateTime / s.Length;
    // With a length of 2 and 3 seconds passed, a looping state gives 1.5 and any other is held at
    // 1.
    return s.Loop ? t : std::min(t, 1.0f);
}

void Animator::Enter(int state) {
    _state = state;
    _stateTime = 0.0f;
}

// The condition holds an index into _parameters, not a hash, which saves a search per check.
bool Animator::Holds(const AnimatorController::CompiledCondition& c) const {
    const Parameter& p = _parameters[static_cast<std::size_t>(c.Parameter)];
    switch (c.Mode) {
        case AnimatorConditionMode::If:
            return p.BoolValue;
        case AnimatorConditionMode::IfNot:
            return !p.BoolValue;
        case AnimatorConditionMode::Greater:
            // Ints are compared as floats, so a threshold may lie between whole numbers: 3 is
            // greater than 2.5.
            return p.Type == AnimatorParameterType::Int
                       ? static_cast<float>(p.IntValue) > c.Threshold
                       : p.FloatValue > c.Threshold;
        case AnimatorConditionMode::Less:
            return p.Type == AnimatorParameterType::Int
                       ? static_cast<float>(p.IntValue) < c.Threshold
                       : p.FloatValue < c.Threshold;
        case AnimatorConditionMode::Equals:
            return static_cast<float>(p.IntValue) == c.Threshold;
        case AnimatorConditionMode::NotEqual:
            return static_cast<float>(p.IntValue) != c.Threshold;
    }
    return false;
}

void Animator::LateUpdate() {
    if (_controller == nullptr || _state < 0)
        return;
    // Time advances before the checks, so an exit time reached in this frame counts now. Enter
    // then starts the new state at 0, without carrying over the excess.
    _stateTime += GetTime().deltaTime();
    const auto& transitions = _controller->Compiled();
    const auto& conditions = _controller->CompiledConditions();
    // Transitions from any state are checked first, then those of the current state; the first
    // that holds fires, one per frame.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& t : transitions) {
            if (pass == 0 ? t.From != -1 : t.From != _state)
                continue;
            // Without this, an any-state transition whose bool stays true would restart its own
            // target every frame.
            if (t.From == -1 && t.To == _state && !t.CanTransitionToSelf)
                continue;
            // Exit time is in lengths of the state: 0.9 on a state of length 2 opens after 1.8
            // seconds.
            if (t.HasExitTime && NormalizedTime() < t.ExitTime)
                continue;
            // Starts true, so a transition without conditions fires as soon as the checks above
            // let it through.
            bool holds = true;
            for (int i = 0; i < t.ConditionCount && holds; ++i) {
                holds = Holds(conditions[static_cast<std::size_t>(t.FirstCondition + i)]);
            }
            if (!holds)
                continue;
            // Triggers are used up only after every condition has held; a transition blocked by
            // another condition leaves them set for later. Bools and numbers keep their values.
            for (int i = 0; i < t.ConditionCount; ++i) {
                const auto& c = conditions[static_cast<std::size_t>(t.FirstCondition + i)];
                Parameter& p = _parameters[static_cast<std::size_t>(c.Parameter)];
                if (p.Type == AnimatorParameterType::Trigger)
                    p.BoolValue = false;
            }
            Enter(t.To);
            // Leaving here keeps the new state's own transitions from being checked until the next
            // frame.
            return;
        }
    }
}

}  // namespace engine
