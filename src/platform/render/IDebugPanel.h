// The debug options panel: a developer overlay that lists named options by category (actions
// shown as buttons, int properties as fields) from registered option containers. The desktop
// front end draws it; tests use RecordingDebugPanel.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// One option the panel shows.
struct DebugOption {
    enum class Kind { Action, Int };

    std::string Category;
    std::string Name;
    Kind Type = Kind::Action;
    /// Run when the action's button is pressed.
    std::function<void()> Invoke;
    /// Read and write of an int property; the panel reads the value again after each write.
    std::function<int()> Get;
    std::function<void(int)> Set;
    /// Increment of the field's step buttons.
    int Step = 1;

    static DebugOption Action(std::string category, std::string name, std::function<void()> fn);
    static DebugOption Int(std::string category, std::string name, std::function<int()> get,
                           std::function<void(int)> set, int step = 1);
};

/// A named group of options, as one options object offers them.
struct DebugOptionContainer {
    std::string Name;
    std::vector<DebugOption> Options;
};

class IDebugPanel {
public:
    virtual ~IDebugPanel() = default;
    /// Lists the container's options; a container of the same name is replaced.
    virtual void AddOptionContainer(DebugOptionContainer container) = 0;
    /// Stops listing a container (unknown names are ignored).
    virtual void RemoveOptionContainer(std::string_view name) = 0;
    /// Tears the drawn panel down; registered containers stay and show when it opens again.
    virtual void DestroyPanel() = 0;
};

}  // namespace engine
