// The data store: values in memory, read once from "<data folder>/<name>.data" when created and
// written there, atomically, only on SaveData. A file that is not one JSON object is moved
// aside (NAME.corrupt-<stamp>) and the store starts empty, with a warning in the platform log;
// so is a file with a value its reader cannot take, whose other values are kept.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kits/basekit/logging/LoggerSettings.h"
#include "template/IDataManager.h"

namespace engine {
class IApplication;
class ILog;
}  // namespace engine

namespace KOZ::PrototypeTemplate {

/// A store file that could not be read or written.
struct DataFileFailure {
    std::string Path;
    /// What failed, for a log or a summary ("not saved: cannot replace ...").
    std::string What;
};

class DataManagerImpl final : public IDataManager {
public:
    /// File name extension of every store.
    static constexpr const char* Extension = ".data";
    /// Tag and colour of the store's log lines.
    static const LoggerSettings LogSettings;

    /// Loads `<dataFolder>/<fileName>.data` when it exists. `platformLog` receives the warning
    /// about an unreadable file; nullptr means the template logger's platform log. A file that
    /// cannot be read at all (a folder in its place, a read error) is logged as an error and
    /// reported through OnAnyFailure; the store starts empty and never replaces that file.
    DataManagerImpl(std::string fileName, std::filesystem::path dataFolder,
                    engine::ILog* platformLog = nullptr);
    /// The same, in the application's persistent data folder.
    DataManagerImpl(std::string fileName, const engine::IApplication& application,
                    engine::ILog* platformLog = nullptr);

    DataManagerSet& OnDataSet() override { return _onDataSet; }
    bool HasData(const std::string& key) const override;
    DataValue GetData(const std::string& key) const override;
    void SetData(const std::string& key, DataValue data) override;
    void RemoveData(const std::string& key) override;
    void SaveData() override;
    void DeleteSave() override;
    /// Moves the file aside (once per store: the first copy is the original) and writes the
    /// remaining values back, with a warning; without a file only the key is dropped.
    void DiscardDamagedValue(const std::string& key, const std::string& problem) override;

    /// The store's file: data folder, "/", name, Extension.
    std::string Path() const;
    /// The exact text SaveData writes: compact JSON, members in order of first insertion.
    std::string Serialize() const;
    /// Raised after each successful SaveData with the file's path (the headless runner reports
    /// saves through it).
    engine::Event<const std::string&>& OnSaved() { return _onSaved; }
    /// Raised for every store whose file could not be read when it was created, or written by
    /// SaveData (which still throws to its caller), so a run can end by saying what was lost.
    /// Process-wide: subscribers remove themselves before they go.
    static engine::Event<const DataFileFailure&>& OnAnyFailure();

private:
    void Load();
    /// Moves the file as loaded aside (once) and writes the values the store holds back in its
    /// place, so no later save overwrites what the store could not take. Never throws: a file
    /// that cannot be moved aside is left alone and never replaced; a write-back that fails is
    /// reported and the next save tries again. The aside path, or "" when none was made now.
    std::string KeepOriginalAside();
    engine::ILog& WarningLog() const;
    const DataValue* Find(const std::string& key) const;
    void Erase(const std::string& key);

    DataManagerSet _onDataSet;
    engine::Event<const std::string&> _onSaved;
    std::string _fileName;
    std::filesystem::path _dataFolder;
    engine::ILog* _platformLog;
    /// The file exists but could not be read: saving would replace what was not read.
    bool _unreadable = false;
    // Insertion order is the file's member order; the index maps a key to its entry.
    std::vector<std::pair<std::string, DataValue>> _datas;
    std::unordered_map<std::string, std::size_t> _index;
    bool _originalKeptAside = false;  ///< the file as loaded has been moved aside
};

}  // namespace KOZ::PrototypeTemplate
