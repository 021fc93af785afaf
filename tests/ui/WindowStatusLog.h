// The state changes of interface windows, as "Name:State" lines, for tests that follow windows
// without building the whole interface.
#pragma once

#include <string>
#include <vector>

#include "ui/IWindow.h"
#include "ui/WindowImpl.h"

namespace uitest {

using KOZ::PrototypeTemplate::IWindow;
using KOZ::PrototypeTemplate::WindowImpl;
using KOZ::PrototypeTemplate::WindowVisibilityStatus;
using Status = WindowVisibilityStatus;

/// A frame length that floats hold exactly, so durations end on a known frame.
inline constexpr float Dt = 1.0f / 32.0f;

inline const char* StatusName(Status status) {
    switch (status) {
        case Status::Opening:
            return "Opening";
        case Status::Opened:
            return "Opened";
        case Status::Closing:
            return "Closing";
        case Status::Closed:
            return "Closed";
    }
    return "?";
}

/// Every state change of the windows it listens to, as "Name:State".
class StatusLog {
public:
    void Listen(WindowImpl& window, const std::string& name) {
        window.OnVisibilityStatusChanged().Add([this, name](IWindow& w) {
            Entries.push_back(name + ":" + StatusName(w.VisibilityStatus()));
        });
    }
    /// The entries since the last call.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(Entries);
        return out;
    }
    std::vector<std::string> Entries;
};

}  // namespace uitest
