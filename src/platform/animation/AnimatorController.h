// An animation state machine as authored data: parameters with defaults, states, and the
// transitions between them with their conditions. Built in code or loaded from JSON; one
// controller is shared by every Animator that uses it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string Name;
    AnimatorParameterType Type = AnimatorParameterType::Bool;
    float DefaultFloat = 0.0f;
    int DefaultInt = 0;
    bool DefaultBool = false;
};

enum class AnimatorConditionMode {
    If,        ///< bool true / trigger set
    IfNot,     ///< bool false
    Greater,   ///< float or int above the threshold
    Less,      ///< float or int below the threshold
    Equals,    ///< int equal to the threshold
    NotEqual,  ///< int different from the threshold
};

struct AnimatorCondition {
    std::string Parameter;
    AnimatorConditionMode Mode = AnimatorConditionMode::If;
    float Threshold = 0.0f;
};

struct AnimatorState {
    std::string Name;
    /// Seconds of one play of the state's clip.
    float Length = 1.0f;
    bool Loop = true;
};

struct AnimatorTransition {
    /// Source state; AnyState leaves from every state.
    std::string From;
    std::string To;
    /// All must hold; triggers among them are used up when the transition fires.
    std::vector<AnimatorCondition> Conditions;
    /// Fires only once the source state has played this share of its length.
    bool HasExitTime = false;
    float ExitTime = 1.0f;
    /// For transitions from any state: may fire while already in the target state.
    bool CanTransitionToSelf = false;

    static constexpr const char* AnyState = "*";
};

class AnimatorController {
public:
    /// Checks the machine: unique parameter and state names, an entry state that exists,
    /// transitions between existing states with conditions that fit their parameter types and at
    /// least a condition or an exit time. std::invalid_argument naming the fault otherwise.
    AnimatorController(std::string name, std::vector<AnimatorParameter> parameters,
                       std::vector<AnimatorState> states,
                       std::vector<AnimatorTransition> transitions, std::string entryState);

    /// Parses the JSON form (described in docs/engine.md); content::ContentError naming the file
    /// and field.
    static AnimatorController Parse(std::string_view json, const std::string& file);
    static AnimatorController LoadFile(const std::filesystem::path& path);

    const std::string& Name() const { return _name; }
    const std::vector<AnimatorParameter>& Parameters() const { return _parameters; }
    const std::vector<AnimatorState>& States() const { return _states; }
    const std::vector<AnimatorTransition>& Transitions() const { return _transitions; }
    int EntryState() const { return _entry; }
    /// Index of a state by name, or -1.
    int FindState(std::string_view name) const;
    /// Index of a parameter by name, or -1.
    int FindParameter(std::string_view name) const;

    /// A transition with its names resolved to indices.
    struct CompiledCondition {
        int Parameter;
        AnimatorConditionMode Mode;
        float Threshold;
    };
    struct CompiledTransition {
        int From;  ///< -1: any state
        int To;
        int FirstCondition;
        int ConditionCount;
        bool HasExitTime;
        float ExitTime;
        bool CanTransitionToSelf;
    };
    const std::vector<CompiledTransition>& Compiled() const { return _compiled; }
    const std::vector<CompiledCondition>& CompiledConditions() const { return _conditions; }

private:
    std::string _name;
    std::vector<AnimatorParameter> _parameters;
    std::vector<AnimatorState> _states;
    std::vector<AnimatorTransition> _transitions;
    int _entry = 0;
    std::vector<CompiledTransition> _compiled;
    std::vector<CompiledCondition> _conditions;
};

}  // namespace engine
