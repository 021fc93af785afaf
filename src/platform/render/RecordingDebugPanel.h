// A debug panel without a window: it keeps the registered containers, counts the calls and lets a
// test or the headless runner press options as a developer would.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/render/IDebugPanel.h"

namespace engine {

class RecordingDebugPanel final : public IDebugPanel {
public:
    void AddOptionContainer(DebugOptionContainer container) override;
    void RemoveOptionContainer(std::string_view name) override;
    void DestroyPanel() override { ++_destroyCount; }

    const std::vector<DebugOptionContainer>& Containers() const { return _containers; }
    /// The option of that name in any container (first found), or nullptr.
    const DebugOption* Find(std::string_view optionName) const;

    /// Presses an action; std::out_of_range when there is no action of that name.
    void Press(std::string_view optionName);
    /// Enters a value into an int field and returns what the field shows afterwards;
    /// std::out_of_range when there is no int option of that name.
    int Enter(std::string_view optionName, int value);
    /// What an int field shows; std::out_of_range as for Enter.
    int Read(std::string_view optionName) const;

    int AddCount() const { return _addCount; }
    int DestroyCount() const { return _destroyCount; }

private:
    const DebugOption& Require(std::string_view optionName, DebugOption::Kind kind) const;

    std::vector<DebugOptionContainer> _containers;
    int _addCount = 0;
    int _destroyCount = 0;
};

}  // namespace engine
