#include "platform/animation/AnimatorController.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/animation/AssetJson.h"

namespace engine {

namespace {

using detail::AssetJson;
using Json = AssetJson::Json;

struct Fault {
    std::string Field;
    std::string Problem;
};

std::string Indexed(const char* list, std::size_t i) {
    return AssetJson::Index(list, i);
}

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
    return false;
}

template <typename T>
int IndexByName(const std::vector<T>& items, std::string_view name) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].Name == name)
            return static_cast<int>(i);
    }
    return -1;
}

std::optional<Fault> FindFault(const std::vector<AnimatorParameter>& parameters,
                               const std::vector<AnimatorState>& states,
                               const std::vector<AnimatorTransition>& transitions,
                               const std::string& entry) {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const std::string field = Indexed("parameters", i) + ".name";
        if (parameters[i].Name.empty())
            return Fault{field, "must not be empty"};
        if (IndexByName(parameters, parameters[i].Name) != static_cast<int>(i)) {
            return Fault{field, "\"" + parameters[i].Name + "\" is declared twice"};
        }
    }
    if (states.empty())
        return Fault{"states", "needs at least one state"};
    for (std::size_t i = 0; i < states.size(); ++i) {
        const std::string path = Indexed("states", i);
        if (states[i].Name.empty() || states[i].Name == AnimatorTransition::AnyState) {
            return Fault{path + ".name", "must not be empty or \"*\""};
        }
        if (IndexByName(states, states[i].Name) != static_cast<int>(i)) {
            return Fault{path + ".name", "\"" + states[i].Name + "\" is declared twice"};
        }
        if (!(states[i].Length > 0.0f))
            return Fault{path + ".length", "must be above 0"};
    }
    if (IndexByName(states, entry) < 0) {
        return Fault{"entry", "names no state: \"" + entry + "\""};
    }
    for (std::size_t i = 0; i < transitions.size(); ++i) {
        const AnimatorTransition& t = transitions[i];
        const std::string path = Indexed("transitions", i);
        if (t.From != AnimatorTransition::AnyState && IndexByName(states, t.From) < 0) {
            return Fault{path + ".from", "names no state: \"" + t.From + "\""};
        }
        if (IndexByName(states, t.To) < 0) {
            return Fault{path + ".to", "names no state: \"" + t.To + "\""};
        }
        if (t.Conditions.empty() && !t.HasExitTime) {
            return Fault{path, "needs a condition or an exit time, or it would fire every frame"};
        }
        for (std::size_t c = 0; c < t.Conditions.size(); ++c) {
            const AnimatorCondition& condition = t.Conditions[c];
            const std::string cpath = AssetJson::Index(path + ".conditions", c);
            const int p = IndexByName(parameters, condition.Parameter);
            if (p < 0) {
                return Fault{cpath + ".parameter",
                             "names no parameter: \"" + condition.Parameter + "\""};
            }
            if (!ModeFits(condition.Mode, parameters[static_cast<std::size_t>(p)].Type)) {
                return Fault{cpath + ".mode",
                             "does not fit the type of parameter \"" + condition.Parameter + "\""};
            }
        }
    }
    return std::nullopt;
}

AnimatorParameterType ParseParameterType(const AssetJson& in, const std::string& value,
                                         const std::string& field) {
    if (value == "float")
        return AnimatorParameterType::Float;
    if (value == "int")
        return AnimatorParameterType::Int;
    if (value == "bool")
        return AnimatorParameterType::Bool;
    if (value == "trigger")
        return AnimatorParameterType::Trigger;
    in.Fail(field, "unknown parameter type \"" + value + "\" (known: float, int, bool, trigger)");
}

AnimatorConditionMode ParseMode(const AssetJson& in, const std::string& value,
                                const std::string& field) {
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
    in.Fail(field, "unknown condition mode \"" + value +
                       "\" (known: if, ifNot, greater, less, equals, "
                       "notEqual)");
}

}  // namespace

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
    _entry = FindState(entryState);
    for (const AnimatorTransition& t : _transitions) {
        CompiledTransition c{};
        c.From = t.From == AnimatorTransition::AnyState ? -1 : FindState(t.From);
        c.To = FindState(t.To);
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

AnimatorController AnimatorController::Parse(std::string_view text, const std::string& file) {
    const AssetJson in(file);
    const Json json = in.Parse(text);
    in.RequireObject(json, "");
    in.AllowOnly(json, {"name", "parameters", "states", "entry", "transitions"}, "");
    const std::string name = in.String(json, "name", "");

    std::vector<AnimatorParameter> parameters;
    if (json.contains("parameters")) {
        const Json& list = in.RequireArray(json, "parameters", "");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string path = Indexed("parameters", i);
            const Json& p = list[i];
            in.RequireObject(p, path);
            in.AllowOnly(p, {"name", "type", "default"}, path);
            AnimatorParameter parameter;
            parameter.Name = in.String(p, "name", path);
            parameter.Type =
                ParseParameterType(in, in.String(p, "type", path), AssetJson::Field(path, "type"));
            switch (parameter.Type) {
                case AnimatorParameterType::Float:
                    parameter.DefaultFloat = in.Number(p, "default", path, 0.0f, -1e9f, 1e9f);
                    break;
                case AnimatorParameterType::Int:
                    parameter.DefaultInt =
                        in.Integer(p, "default", path, 0, -1000000000, 1000000000);
                    break;
                case AnimatorParameterType::Bool:
                    parameter.DefaultBool = in.Bool(p, "default", path, false);
                    break;
                case AnimatorParameterType::Trigger:
                    if (p.contains("default")) {
                        in.Fail(AssetJson::Field(path, "default"),
                                "a trigger has no default (it starts unset)");
                    }
                    break;
            }
            parameters.push_back(std::move(parameter));
        }
    }

    std::vector<AnimatorState> states;
    const Json& stateList = in.RequireArray(json, "states", "");
    for (std::size_t i = 0; i < stateList.size(); ++i) {
        const std::string path = Indexed("states", i);
        const Json& s = stateList[i];
        in.RequireObject(s, path);
        in.AllowOnly(s, {"name", "length", "loop"}, path);
        AnimatorState state;
        state.Name = in.String(s, "name", path);
        state.Length = in.Number(s, "length", path, 1.0f, 0.001f, 3600.0f);
        state.Loop = in.Bool(s, "loop", path, true);
        states.push_back(std::move(state));
    }

    std::vector<AnimatorTransition> transitions;
    if (json.contains("transitions")) {
        const Json& list = in.RequireArray(json, "transitions", "");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string path = Indexed("transitions", i);
            const Json& t = list[i];
            in.RequireObject(t, path);
            in.AllowOnly(t, {"from", "to", "conditions", "exitTime", "canTransitionToSelf"}, path);
            AnimatorTransition transition;
            transition.From = in.String(t, "from", path);
            transition.To = in.String(t, "to", path);
            if (t.contains("exitTime")) {
                transition.HasExitTime = true;
                transition.ExitTime = in.Number(t, "exitTime", path, std::nullopt, 0.0f, 100.0f);
            }
            transition.CanTransitionToSelf = in.Bool(t, "canTransitionToSelf", path, false);
            if (t.contains("conditions")) {
                const Json& conditions = in.RequireArray(t, "conditions", path);
                for (std::size_t c = 0; c < conditions.size(); ++c) {
                    const std::string cpath = AssetJson::Index(path + ".conditions", c);
                    const Json& cj = conditions[c];
                    in.RequireObject(cj, cpath);
                    in.AllowOnly(cj, {"parameter", "mode", "threshold"}, cpath);
                    AnimatorCondition condition;
                    condition.Parameter = in.String(cj, "parameter", cpath);
                    condition.Mode = ParseMode(in, in.String(cj, "mode", cpath, std::string("if")),
                                               AssetJson::Field(cpath, "mode"));
                    condition.Threshold = in.Number(cj, "threshold", cpath, 0.0f, -1e9f, 1e9f);
                    transition.Conditions.push_back(std::move(condition));
                }
            }
            transitions.push_back(std::move(transition));
        }
    }

    const std::string entry =
        in.String(json, "entry", "", states.empty() ? std::string() : states.front().Name);
    if (auto fault = FindFault(parameters, states, transitions, entry)) {
        in.Fail(fault->Field, fault->Problem);
    }
    return AnimatorController(name, std::move(parameters), std::move(states),
                              std::move(transitions), entry);
}

AnimatorController AnimatorController::LoadFile(const std::filesystem::path& path) {
    return Parse(AssetJson::ReadText(path), path.string());
}

}  // namespace engine
