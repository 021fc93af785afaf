#include "ui/DebugOptions.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Platform.h"
#include "platform/core/Preferences.h"
#include "platform/core/StaticState.h"
#include "template/DebugOptionsEvents.h"
#include "template/TemplateGraph.h"

using KOZ::PrototypeTemplate::DebugOptionsEvents;

namespace fs = std::filesystem;

std::unique_ptr<DebugOptions> DebugOptions::s_current;

namespace {

// The instance reaches the application's services, which go with the application: it must not
// outlive them (a later run would reset through the services of an earlier one).
[[maybe_unused]] const bool s_registered = engine::StaticState::Register("DebugOptions", [] {
    DebugOptions::ClearCurrent();
    DebugOptions::SetRemoveForTesting(nullptr);
});

DebugOptions::RemoveFunction s_remove;

/// The entries of a folder, by name, as they are (links not followed).
std::vector<fs::directory_entry> Entries(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        throw fs::filesystem_error("Reset: cannot list the folder", folder, ec);
    std::vector<fs::directory_entry> entries;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        entries.push_back(*it);
    }
    if (ec)
        throw fs::filesystem_error("Reset: cannot list the folder", folder, ec);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path() < b.path(); });
    return entries;
}

bool IsRealFolder(const fs::directory_entry& entry) {
    std::error_code ec;
    return entry.symlink_status(ec).type() == fs::file_type::directory;
}

void RemoveOne(const fs::path& path) {
    std::error_code ec;
    if (s_remove)
        s_remove(path, ec);
    else
        fs::remove(path, ec);
    if (ec)
        throw fs::filesystem_error("Reset: cannot delete", path, ec);
}

// Depth first, one entry at a time, so that an error names the very entry that stayed.
void RemoveTree(const fs::path& folder) {
    for (const fs::directory_entry& entry : Entries(folder)) {
        if (IsRealFolder(entry))
            RemoveTree(entry.path());
        else
            RemoveOne(entry.path());
    }
    RemoveOne(folder);
}

}  // namespace

DebugOptions::DebugOptions() {
    (void)s_registered;
}

DebugOptions::~DebugOptions() = default;

DebugOptions* DebugOptions::Current() {
    return s_current.get();
}

void DebugOptions::SetRemoveForTesting(RemoveFunction remove) {
    s_remove = std::move(remove);
}

void DebugOptions::ClearCurrent() {
    s_current.reset();
}

DebugOptions& DebugOptions::OnStartup(engine::Platform& platform) {
    engine::IDebugPanel& panel = engine::Platform::Require(platform.DebugPanel, "DebugPanel");
    s_current = std::make_unique<DebugOptions>();
    s_current->_platform = std::make_unique<engine::Platform>(platform);
    panel.AddOptionContainer(Container());
    return *s_current;
}

void DebugOptions::Reset() {
    if (!_platform)
        throw std::logic_error("DebugOptions::Reset: the options were not started");
    const engine::Platform& platform = *_platform;
    // Every service first: a reset that cannot finish must not begin.
    engine::IPreferences& preferences =
        engine::Platform::Require(platform.Preferences, "Preferences");
    engine::IApplication& application =
        engine::Platform::Require(platform.Application, "Application");
    engine::IDebugPanel& panel = engine::Platform::Require(platform.DebugPanel, "DebugPanel");
    const fs::path folder = application.PersistentDataPath();
    std::error_code ec;
    if (folder.empty())
        throw ResetRefused("Reset: the persistent data path is empty; nothing was wiped");
    if (!fs::is_directory(folder, ec)) {
        throw ResetRefused("Reset: the persistent data path '" + folder.string() +
                           "' is not a folder; nothing was wiped");
    }
    if (const char* why = GuardedFolder(folder)) {
        throw ResetRefused("Reset: the persistent data path '" + folder.string() + "' " + why +
                           "; nothing was wiped");
    }

    preferences.DeleteAll();
    preferences.Save();
    WipeFolder(folder);
    DebugOptionsEvents::OnReset.Invoke();
    panel.DestroyPanel();
    // Before the reload: a graph that survived it would make the new root's Init fail.
    KOZ::PrototypeTemplate::TemplateGraph::DestroyGraph();
    application.RequestReloadFirstScene();
}

const char* DebugOptions::GuardedFolder(const fs::path& folder) {
    // A data folder given as ".", "~" or "/" by mistake must not cost the user that tree.
    std::error_code ec;
    fs::path real = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec || real.empty())
        return "cannot be resolved";
    if (real.has_relative_path() && real.filename().empty())
        real = real.parent_path();  // "/a/b/" -> "/a/b"
    if (real == real.root_path())
        return "is the root of a file system";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        std::error_code homeEc;
        if (fs::equivalent(real, fs::path(home), homeEc))
            return "is the home folder";
    }
    std::error_code cwdEc;
    const fs::path cwd = fs::weakly_canonical(fs::current_path(cwdEc), cwdEc);
    if (!cwdEc && !cwd.empty()) {
        // The working folder at or below the data folder: the tree would be a checkout or a
        // project the program was started from.
        const auto [end, at] = std::mismatch(real.begin(), real.end(), cwd.begin(), cwd.end());
        if (end == real.end())
            return "holds the working folder";
    }
    return nullptr;
}

void DebugOptions::WipeFolder(const fs::path& folder) {
    const std::vector<fs::directory_entry> entries = Entries(folder);
    for (const fs::directory_entry& entry : entries) {
        if (IsRealFolder(entry))
            RemoveTree(entry.path());
    }
    // Files, and links of any kind: the link goes, never what it points at.
    for (const fs::directory_entry& entry : entries) {
        if (!IsRealFolder(entry))
            RemoveOne(entry.path());
    }
}

void DebugOptions::WinGame() {
    DebugOptionsEvents::OnWinLevel.Invoke();
}

void DebugOptions::LoseGame() {
    DebugOptionsEvents::OnLoseLevel.Invoke();
}

void DebugOptions::SetCurrencyCoins(int value) {
    if (value < 0)
        return;
    _currencyValue = value;
    DebugOptionsEvents::OnCurrencyChanged.Invoke(value);
}

void DebugOptions::SetLevel(int value) {
    if (value < 0)
        return;
    _level = value;
    DebugOptionsEvents::OnLevelChanged.Invoke(value);
}

void DebugOptions::OnPropertyChanged(std::string_view propertyName) {
    PropertyChanged.Invoke(*this, propertyName);
}

engine::DebugOptionContainer DebugOptions::Container() {
    using engine::DebugOption;
    // Through Current, so that a panel never calls an instance that a later start-up replaced.
    auto act = [](void (DebugOptions::*action)()) {
        return [action] {
            if (DebugOptions* options = Current())
                (options->*action)();
        };
    };
    auto get = [](int (DebugOptions::*read)() const) {
        return [read] {
            const DebugOptions* options = Current();
            return options != nullptr ? (options->*read)() : 0;
        };
    };
    auto set = [](void (DebugOptions::*write)(int)) {
        return [write](int value) {
            if (DebugOptions* options = Current())
                (options->*write)(value);
        };
    };
    engine::DebugOptionContainer container;
    container.Name = ContainerName;
    container.Options = {
        DebugOption::Action(CheatsCategory, "WinGame", act(&DebugOptions::WinGame)),
        DebugOption::Action(CheatsCategory, "LoseGame", act(&DebugOptions::LoseGame)),
        DebugOption::Int(CheatsCategory, "CurrencyCoins", get(&DebugOptions::CurrencyCoins),
                         set(&DebugOptions::SetCurrencyCoins), CurrencyStep),
        DebugOption::Int(CheatsCategory, "Level", get(&DebugOptions::Level),
                         set(&DebugOptions::SetLevel)),
        DebugOption::Action(DebugCategory, "Reset", act(&DebugOptions::Reset)),
    };
    return container;
}
