// The data store: values in memory, read once from "<data folder>/<name>.data" when created and
// written there, atomically, only on SaveData. A file that is not one JSON object is moved
// aside (NAME.corrupt-<stamp>) and the store starts empty, with a warning in the platform log.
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

class DataManagerImpl final : public IDataManager {
public:
    /// File name extension of every store.
    static constexpr const char* Extension = ".data";
    /// Tag and colour of the store's log lines.
    static const LoggerSettings LogSettings;

    /// Loads `<dataFolder>/<fileName>.data` when it exists. `platformLog` receives the warning
    /// about an unreadable file; nullptr means the template logger's platform log.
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

    /// The store's file: data folder, "/", name, Extension.
    std::string Path() const;
    /// The exact text SaveData writes: compact JSON, members in order of first insertion.
    std::string Serialize() const;
    /// Raised after each successful SaveData with the file's path (the headless runner reports
    /// saves through it).
    engine::Event<const std::string&>& OnSaved() { return _onSaved; }

private:
    void Load();
    engine::ILog& WarningLog() const;
    const DataValue* Find(const std::string& key) const;

    DataManagerSet _onDataSet;
    engine::Event<const std::string&> _onSaved;
    std::string _fileName;
    std::filesystem::path _dataFolder;
    engine::ILog* _platformLog;
    // Insertion order is the file's member order; the index maps a key to its entry.
    std::vector<std::pair<std::string, DataValue>> _datas;
    std::unordered_map<std::string, std::size_t> _index;
};

}  // namespace KOZ::PrototypeTemplate
