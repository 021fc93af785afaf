#include "platform/web/PersistentFolder.h"

#include <emscripten/emscripten.h>

#include <string>
#include <system_error>

#include "platform/core/Files.h"

namespace {

// The copy runs in the page: FS.syncfs(false) writes the in-memory files to IndexedDB. One copy
// at a time (two at once may store an older state last); a request while one runs makes exactly
// one more start after it, which then carries every change made meanwhile.
// clang-format off
EM_JS(void, qv_folder_install, (), {
    if (!Module.qvSyncs) Module.qvSyncs = {started: 0, completed: 0, failed: 0};
    if (Module.qvSyncFolder) return;
    var state = {running: false, queued: false};
    var start = function() {
        // A store that could not be read at the start holds what the game did not see: a copy
        // would replace it with the empty folder the game began with.
        if (Module.qvStoreUnreadable) {
            Module.qvSyncs.failed++;
            if (!state.warned) {
                state.warned = true;
                console.error("The data folder is not saved to the browser's storage: it could " +
                              "not be read at the start (" + Module.qvStoreUnreadable + ")");
            }
            return;
        }
        if (state.running) { state.queued = true; return; }
        state.running = true;
        state.queued = false;
        Module.qvSyncs.started++;
        var ended = function(error) {
            state.running = false;
            if (error) {
                Module.qvSyncs.failed++;
                console.error("The data folder could not be saved to the browser's storage: " +
                              ((error && error.message) || error));
            } else {
                Module.qvSyncs.completed++;
            }
            if (state.queued) start();
        };
        // A copy that cannot even start must not leave the next ones waiting for it.
        try { FS.syncfs(false, ended); } catch (e) { ended(e); }
    };
    Module.qvSyncFolder = start;
    Module.qvSyncState = state;
    document.addEventListener("visibilitychange", function() {
        if (document.visibilityState === "hidden") start();
    });
    window.addEventListener("pagehide", function() { start(); });
});

EM_JS(void, qv_folder_sync, (), {
    if (Module.qvSyncFolder) Module.qvSyncFolder();
});

EM_JS(int, qv_folder_syncs_started, (), {
    return Module.qvSyncs ? Module.qvSyncs.started : 0;
});

EM_JS(int, qv_folder_syncs_completed, (), {
    return Module.qvSyncs ? Module.qvSyncs.completed : 0;
});
// clang-format on

std::string& PersistedFolder() {
    static std::string folder;
    return folder;
}

// Only changes inside the persisted folder need a copy (the rest of the file system is memory).
void OnFileChanged(const std::filesystem::path& changed) {
    const std::string& folder = PersistedFolder();
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(changed, error);
    const std::string path = (error ? changed : absolute).lexically_normal().generic_string();
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0)
        return;
    if (path.size() == folder.size() || path[folder.size()] == '/' || folder.back() == '/')
        engine::web::SyncFolderNow();
}

}  // namespace

namespace engine::web {

void PersistFolder(const std::filesystem::path& folder) {
    std::filesystem::path absolute =
        folder.is_absolute() ? folder : std::filesystem::absolute(folder);
    std::string text = absolute.lexically_normal().generic_string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    PersistedFolder() = text;
    qv_folder_install();
    files::SetChangeObserver(&OnFileChanged);
}

void SyncFolderNow() {
    qv_folder_sync();
}

int FolderSyncsStarted() {
    return qv_folder_syncs_started();
}

int FolderSyncsCompleted() {
    return qv_folder_syncs_completed();
}

}  // namespace engine::web
