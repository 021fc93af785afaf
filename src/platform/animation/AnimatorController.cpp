/*
 * Turns an authored animation state machine into a checked one whose names are resolved to
 * indices. Parse reads the JSON into plain lists of parameters, states and transitions, and
 * FindFault then looks at them as a whole, since a transition can only be judged against the
 * states and parameters. The constructor runs the same check, because it can also be called
 * directly with lists built in code, and then compiles the transitions. That order matters:
 * compiling stores lookup results without testing for -1, so it relies on the check having passed.
 */
#include "platform/animation/AnimatorController.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/animation/ContentFields.h"

namespace engine {

namespace {

using detail::Json;
using detail::Node;

// A field path and what is wrong there, with no exception type attached, so that Parse can raise
// it as a ContentError with the file and the constructor as std::invalid_argument.
struct Fault {
    std::string Field;
    std::string Problem;
};

// Indexed("states", 2) gives "states[2]".
std::string Indexed(const std::string& list, std::size_t i) {
    return list + "[" + std::to_string(i) + "]";
}

// Tells whether a condition mode makes sense for a parameter type. Triggers accept only If, so
// there is no way to wait for a trigger being unset, and floats have no equality modes, only the
// two strict comparisons.
bool ModeFits(AnimatorConditionMode mode, AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Trigger:
            return mode == AnimatorConditionMode::If;
        case AnimatorParameterType::Bool:
            return mode == AnimatorConditionMode::If || mode == AnimatorConditionMode::IfNot;
        case AnimatorParameterType::Float:
            return mode == AnimatorConditionMode::Greater || mode == AnimatorConditionMode::Less;
        case AnimatorParameterType::Int:
            return mode == AnimatorConditionMode::Greater || mode == AnimatorConditionMode::Less ||
                   mode == AnimatorConditionMode::Equals || mode == AnimatorConditionMode::NotEqual;
    }
    // Reached only by a type value outside the four enumerators, which then fits no mode.
    return false;
}

// Linear search by exact name that returns the first match or -1. The duplicate checks in
// FindFault depend on it being the first.
template <typename T>
int IndexByName(const std::vector<T>& items, std::string_view name) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].Name == name)
            return static_cast<int>(i);
    }
    return -1;
}

// Returns the first fault met, or nullopt when the machine is usable. Parameters and states are
// checked before transitions, so that by the time a transition is looked at each name stands for
// one entry only.
std::optional<Fault> FindFault(const std::vector<AnimatorParameter>& parameters,
                               const std::vector<AnimatorState>& states,
                               const std::vector<AnimatorTransition>& transitions,
                               const std::string& entry) {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const std::string field = Indexed("parameters", i) + ".name";
        if (parameters[i].Name.empty())
            return Fault{field, "must not be empty"};
        // A repeated name finds its earlier entry instead of itself. With names a, b, a the lookup
        // at i = 2 returns 0, so the fault lands on parameters[2].name, the later of the two.
        if (IndexByName(parameters, parameters[i].Name) != static_cast<int>(i)) {
            return Fault{field,
                         "\"" + content::Excerpt(parameters[i].Name) + "\" is declared twice"};
        }
    }
    if (states.empty())
        return Fault{"states", "needs at least one state"};
    for (std::size_t i = 0; i < states.size(); ++i) {
        const std::string path = Indexed("states", i);
        // "*" is reserved: in a transition's From it means any state, so a state with that name
        // could not be told apart from it.
        if (states[i].Name.empty() || states[i].Name == AnimatorTransition::AnyState) {
            return Fault{path + ".name", "must not be empty or \"*\""};
        }
        if (IndexByName(states, states[i].Name) != static_cast<int>(i)) {
            return Fault{path + ".name",
                         "\"" + content::Excerpt(states[i].Name) + "\" is declared twice"};
        }
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // lengths.
        if (!(states[i].Length > 0.0f))
            return Fault{path + ".length", "must be above 0"};
    }
    // An empty entry fails here too, as no state with an empty name gets past the loop above.
    if (IndexByName(states, entry) < 0) {
        return Fault{"entry", "names no state: \"" + content::Excerpt(entry) + "\""};
    }
    for (std::size_t i = 0; i < transitions.size(); ++i) {
        const AnimatorTransition& t = transitions[i];
        const std::string path = Indexed("transitions", i);
        // The any-state mark is accepted as a source only. As a target it fails the next check,
        // because no state may carry that name.
        if (t.From != AnimatorTransition::AnyState && IndexByName(states, t.From) < 0) {
            return Fault{path + ".from", "names no state: \"" + content::Excerpt(t.From) + "\""};
        }
        if (IndexByName(states, t.To) < 0) {
            return Fault{path + ".to", "names no state: \"" + content::Excerpt(t.To) + "\""};
        }
        if (t.Conditions.empty() && !t.HasExitTime) {
            return Fault{path, "needs a condition or an exit time, or it would fire every frame"};
        }
        for (std::size_t c = 0; c < t.Conditions.size(); ++c) {
            const AnimatorCondition& condition = t.Conditions[c];
            const std::string cpath = Indexed(path + ".conditions", c);
            // The index serves twice: a negative value means the parameter is unknown, otherwise
            // it gives the declared type that the mode is checked against.
            const int p = IndexByName(parameters, condition.Parameter);
            if (p < 0) {
                return Fault{
                    cpath + ".parameter",
                    "names no parameter: \"" + content::Excerpt(condition.Parameter) + "\""};
            }
            if (!ModeFits(condition.Mode, parameters[static_cast<std::size_t>(p)].Type)) {
                return Fault{cpath + ".mode", "does not fit the type of parameter \"" +
                                                  content::Excerpt(condition.Parameter) + "\""};
            }
        }
    }
    return std::nullopt;
}

// Matches the lower-case names exactly. The function ends on Fail without returning a value, so it
// depends on Fail not coming back; ParseMode does the same.
AnimatorParameterType ParseParameterType(const Node& node) {
    const std::string value = node.AsString();
    if (value == "float")
        return AnimatorParameterType::Float;
    if (value == "int")
        return AnimatorParameterType::Int;
    if (value == "bool")
        return AnimatorParameterType::Bool;
    if (value == "trigger")
        return AnimatorParameterType::Trigger;
    node.Fail("unknown parameter type \"" + content::Excerpt(value) +
              "\" (known: float, int, bool, trigger)");
}

// A missing mode means If, which suits bools and triggers. For a float or int parameter the
// omission gets through here, but FindFault then reports the mode as not fitting.
AnimatorConditionMode ParseMode(const Node& condition) {
    if (!condition.Has("mode"))
        return AnimatorConditionMode::If;
    const Node node = condition["mode"];
    const std::string value = node.AsString();
    if (value == "if")
        return AnimatorConditionMode::If;
    if (value == "ifNot")
        return AnimatorConditionMode::IfNot;
    if (value == "greater")
        return AnimatorConditionMode::Greater;
    if (value == "less")
        return AnimatorConditionMode::Less;
    if (value == "equals")
        return AnimatorConditionMode::Equals;
    if (value == "notEqual")
        return AnimatorConditionMode::NotEqual;
    node.Fail("unknown condition mode \"" + content::Excerpt(value) +
              "\" (known: if, ifNot, greater, less, equals, notEqual)");
}

// The type is read before the default because it decides how the default is read and which field
// receives it. The other default fields keep their initial values.
AnimatorParameter ParseParameter(const Node& p) {
    detail::AllowOnly(p, {"name", "type", "default"});
    AnimatorParameter parameter;
    parameter.Name = detail::String(p, "name");
    parameter.Type = ParseParameterType(p["type"]);
    switch (parameter.Type) {
        case AnimatorParameterType::Float:
            parameter.DefaultFloat = detail::Number(p, "default", 0.0f, -1e9f, 1e9f);
            break;
        case AnimatorParameterType::Int:
            // The bounds stay inside a 32-bit int, whose largest value is 2147483647.
            parameter.DefaultInt = detail::Integer(p, "default", 0, -1000000000, 1000000000);
            break;
        case AnimatorParameterType::Bool:
            parameter.DefaultBool = detail::Bool(p, "default", false);
            break;
        case AnimatorParameterType::Trigger:
            // An explicit error, since "default" is on the list of allowed keys above and would
            // otherwise be silently ignored for a trigger.
            if (p.Has("default"))
                p["default"].Fail("a trigger has no default (it starts unset)");
            break;
    }
    return parameter;
}

// Reads one transition on its own. Names stay as text and are not looked up here, because the
// states and parameters are not at hand; FindFault does that later.
AnimatorTransition ParseTransition(const Node& t) {
    detail::AllowOnly(t, {"from", "to", "conditions", "exitTime", "canTransitionToSelf"});
    AnimatorTransition transition;
    transition.From = detail::String(t, "from");
    transition.To = detail::String(t, "to");
    // Presence of the key is what switches the exit time on, so "exitTime": 0 still counts as
    // having one. The value is a share of the state's length: 0.75 on a state of 2 seconds means
    // 1.5 seconds.
    if (t.Has("exitTime")) {
        transition.HasExitTime = true;
        transition.ExitTime = detail::Number(t, "exitTime", std::nullopt, 0.0f, 100.0f);
    }
    transition.CanTransitionToSelf = detail::Bool(t, "canTransitionToSelf", false);
    if (t.Has("conditions")) {
        const Node conditions = t["conditions"].RequireArray();
        for (std::size_t c = 0; c < conditions.Size(); ++c) {
            const Node cj = conditions[c];
            detail::AllowOnly(cj, {"parameter", "mode", "threshold"});
            AnimatorCondition condition;
            condition.Parameter = detail::String(cj, "parameter");
            condition.Mode = ParseMode(cj);
            // Read whatever the mode is. When left out it is 0, so a bare "greater" means above 0.
            condition.Threshold = detail::Number(cj, "threshold", 0.0f, -1e9f, 1e9f);
            transition.Conditions.push_back(std::move(condition));
        }
    }
    return transition;
}

}  // namespace

// Takes over the lists, checks them and builds the index form. The check reads the members, not
// the arguments, because those have already been moved from; entryState is not moved and stays
// usable.
AnimatorController::AnimatorController(std::string name, std::vector<AnimatorParameter> parameters,
                                       std::vector<AnimatorState> states,
                                       std::vector<AnimatorTransition> transitions,
                                       std::string entryState)
    : _name(std::move(name)),
      _parameters(std::move(parameters)),
      _states(std::move(states)),
      _transitions(std::move(transitions)) {
    if (auto fault = FindFault(_parameters, _states, _transitions, entryState)) {
        throw std::invalid_argument("animator controller '" + _name + "': " + fault->Field + ": " +
                                    fault->Problem);
    }
    // Cannot be -1, as FindFault has just confirmed that the entry names a state.
    _entry = FindState(entryState);
    // Compiled transitions keep the authored order, so _compiled[i] belongs to _transitions[i].
    for (const AnimatorTransition& t : _transitions) {
        CompiledTransition c{};
        // Here -1 stands for any state. It cannot be confused with a failed lookup, because
        // unknown names were refused above.
        c.From = t.From == AnimatorTransition::AnyState ? -1 : FindState(t.From);
        c.To = FindState(t.To);
        // Conditions of all transitions share one array, and each transition keeps its start and
        // count. Transitions with 2, 0 and 1 conditions get starts 0, 2, 2. The start must be
        // taken before this transition's own conditions are appended.
        c.FirstCondition = static_cast<int>(_conditions.size());
        c.ConditionCount = static_cast<int>(t.Conditions.size());
        c.HasExitTime = t.HasExitTime;
        c.ExitTime = t.ExitTime;
        c.CanTransitionToSelf = t.CanTransitionToSelf;
        for (const AnimatorCondition& condition : t.Conditions) {
            _conditions.push_back(
                {FindParameter(condition.Parameter), condition.Mode, condition.Threshold});
        }
        _compiled.push_back(c);
    }
}

int AnimatorController::FindState(std::string_view name) const {
    return IndexByName(_states, name);
}

int AnimatorController::FindParameter(std::string_view name) const {
    return IndexByName(_parameters, name);
}

// Reads the whole document before the cross-checks. "parameters" and "transitions" may be left out
// and give empty lists, while "states" is read without testing for its presence.
AnimatorController AnimatorController::Parse(std::string_view text, const std::string& file) {
    const Json json = detail::ParseContent(text, file);
    const Node root(json, file, "", text);
    detail::AllowOnly(root, {"name", "parameters", "states", "entry", "transitions"});
    const std::string name = detail::String(root, "name");

    std::vector<AnimatorParameter> parameters;
    if (root.Has("parameters")) {
        const Node list = root["parameters"].RequireArray();
        for (std::size_t i = 0; i < list.Size(); ++i)
            parameters.push_back(ParseParameter(list[i]));
    }
    std::vector<AnimatorState> states;
    const Node stateList = root["states"].RequireArray();
    for (std::size_t i = 0; i < stateList.Size(); ++i) {
        const Node s = stateList[i];
        detail::AllowOnly(s, {"name", "length", "loop"});
        AnimatorState state;
        state.Name = detail::String(s, "name");
        // The lower bound of 0.001 already keeps parsed lengths above 0; the matching test in
        // FindFault serves machines built in code.
        state.Length = detail::Number(s, "length", 1.0f, 0.001f, 3600.0f);
        state.Loop = detail::Bool(s, "loop", true);
        states.push_back(std::move(state));
    }
    std::vector<AnimatorTransition> transitions;
    if (root.Has("transitions")) {
        const Node list = root["transitions"].RequireArray();
        for (std::size_t i = 0; i < list.Size(); ++i) {
            transitions.push_back(ParseTransition(list[i]));
        }
    }

    // The entry defaults to the first state listed. The fallback is worked out even when "entry"
    // is given, so the empty test is needed to keep front() off an empty vector. FindFault reports
    // the empty list before it looks at the entry.
    const std::string entry =
        detail::String(root, "entry", states.empty() ? std::string() : states.front().Name);
    // Checked before constructing so that the error carries the file and field; left to the
    // constructor, the same fault would surface as std::invalid_argument without the file.
    if (auto fault = FindFault(parameters, states, transitions, entry)) {
        throw content::ContentError(file, fault->Field, fault->Problem);
    }
    return AnimatorController(name, std::move(parameters), std::move(states),
                              std::move(transitions), entry);
}

// The path is passed on as the file name, so errors from parsing name the file that was loaded.
AnimatorController AnimatorController::LoadFile(const std::filesystem::path& path) {
    return Parse(detail::ReadContent(path), path.string());
}

}  // namespace engine
