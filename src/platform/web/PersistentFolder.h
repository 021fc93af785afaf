// The data folder of the browser build lives in IndexedDB: the page mounts it (IDBFS) and loads it
// before the program starts; this copies it back after every file that changed there and when
// the page is hidden or closed, so a closed tab loses nothing that was written.
#pragma once

#include <filesystem>

namespace engine::web {

/// Starts persisting `folder` (already mounted and loaded by the page): installs the files'
/// change observer and the page's visibilitychange / pagehide listeners. A change while a copy
/// runs is copied again once it ends (never two at once). When the page could not load the store
/// (it sets Module.qvStoreUnreadable), nothing is copied: every copy counts as failed, with one
/// error in the console, so the stored files are not replaced by an empty folder.
void PersistFolder(const std::filesystem::path& folder);

/// Starts a copy now (or once the running one ends).
void SyncFolderNow();

/// Copies started and completed so far (the page reads them too, as Module.qvSyncs).
int FolderSyncsStarted();
int FolderSyncsCompleted();

}  // namespace engine::web
