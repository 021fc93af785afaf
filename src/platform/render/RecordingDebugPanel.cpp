/*
 * Keeps option containers in the order they were added and runs their callbacks by option name.
 * Press, Enter and Read all go through Require, which takes the first match from Find and checks
 * its kind.
 */
#include "platform/render/RecordingDebugPanel.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace engine {

// Replacing a container of the same name keeps its place, so the order that Find searches in
// doesn't change. Replacements count in _addCount too.
void RecordingDebugPanel::AddOptionContainer(DebugOptionContainer container) {
    ++_addCount;
    auto same = [&](const DebugOptionContainer& c) { return c.Name == container.Name; };
    auto it = std::find_if(_containers.begin(), _containers.end(), same);
    if (it != _containers.end()) {
        *it = std::move(container);
    } else {
        _containers.push_back(std::move(container));
    }
}

void RecordingDebugPanel::RemoveOptionContainer(std::string_view name) {
    std::erase_if(_containers, [name](const DebugOptionContainer& c) { return c.Name == name; });
}

const DebugOption* RecordingDebugPanel::Find(std::string_view optionName) const {
    for (const auto& c : _containers) {
        for (const auto& o : c.Options) {
            if (o.Name == optionName)
                return &o;
        }
    }
    return nullptr;
}

const DebugOption& RecordingDebugPanel::Require(std::string_view optionName,
                                                DebugOption::Kind kind) const {
    const DebugOption* option = Find(optionName);
    // Only the first option of that name is checked: an action "Speed" ahead of an int "Speed"
    // makes a request for the int throw.
    if (option == nullptr || option->Type != kind) {
        throw std::out_of_range(std::string("debug panel has no ") +
                                (kind == DebugOption::Kind::Action ? "action" : "int field") +
                                " named '" + std::string(optionName) + "'");
    }
    return *option;
}

void RecordingDebugPanel::Press(std::string_view optionName) {
    const DebugOption& option = Require(optionName, DebugOption::Kind::Action);
    // A copy: the action may replace or remove the container that holds it.
    auto invoke = option.Invoke;
    if (invoke)
        invoke();
}

int RecordingDebugPanel::Enter(std::string_view optionName, int value) {
    const DebugOption& option = Require(optionName, DebugOption::Kind::Int);
    // Copied because the setter may change _containers and leave `option` dangling. Read then
    // looks the name up afresh, and throws if the setter removed the field.
    auto set = option.Set;
    if (set)
        set(value);
    return Read(optionName);
}

int RecordingDebugPanel::Read(std::string_view optionName) const {
    const DebugOption& option = Require(optionName, DebugOption::Kind::Int);
    return option.Get ? option.Get() : 0;
}

}  // namespace engine
