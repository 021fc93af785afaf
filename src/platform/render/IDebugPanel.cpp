/*
 * Builds the two kinds of debug option from their parts: each factory fills only the callbacks its
 * kind uses, so an action leaves Get and Set empty and an int option leaves Invoke empty.
 */
#include "platform/render/IDebugPanel.h"

#include <utility>

namespace engine {

DebugOption DebugOption::Action(std::string category, std::string name, std::function<void()> fn) {
    DebugOption o;
    o.Category = std::move(category);
    o.Name = std::move(name);
    o.Type = Kind::Action;
    o.Invoke = std::move(fn);
    return o;
}

DebugOption DebugOption::Int(std::string category, std::string name, std::function<int()> get,
                             std::function<void(int)> set, int step) {
    DebugOption o;
    o.Category = std::move(category);
    o.Name = std::move(name);
    o.Type = Kind::Int;
    o.Get = std::move(get);
    o.Set = std::move(set);
    o.Step = step;
    return o;
}

}  // namespace engine
