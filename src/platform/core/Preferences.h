// Small persisted key-value preferences (ints, floats, strings) the platform keeps for the
// application. Reading a key of another kind gives the default, as platform preferences do.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace engine {

class IPreferences {
public:
    virtual ~IPreferences() = default;

    virtual void SetInt(const std::string& key, int value) = 0;
    virtual int GetInt(const std::string& key, int defaultValue = 0) const = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual float GetFloat(const std::string& key, float defaultValue = 0.0f) const = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual std::string GetString(const std::string& key,
                                  const std::string& defaultValue = "") const = 0;
    virtual bool HasKey(const std::string& key) const = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;
    /// Writes pending changes to storage.
    virtual void Save() = 0;
};

/// Preferences kept in memory; Save only counts (tests, and hosts without storage).
class MemoryPreferences : public IPreferences {
public:
    using Value = std::variant<int, float, std::string>;

    void SetInt(const std::string& key, int value) override { _values[key] = value; }
    int GetInt(const std::string& key, int defaultValue = 0) const override;
    void SetFloat(const std::string& key, float value) override { _values[key] = value; }
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const override;
    void SetString(const std::string& key, const std::string& value) override {
        _values[key] = value;
    }
    std::string GetString(const std::string& key,
                          const std::string& defaultValue = "") const override;
    bool HasKey(const std::string& key) const override { return _values.contains(key); }
    void DeleteKey(const std::string& key) override { _values.erase(key); }
    void DeleteAll() override { _values.clear(); }
    void Save() override { ++_saveCount; }

    int SaveCount() const { return _saveCount; }
    const std::map<std::string, Value>& Values() const { return _values; }

protected:
    std::map<std::string, Value> _values;
    int _saveCount = 0;
};

/// Preferences stored in one text file, written atomically on Save. A damaged file is moved
/// aside and the preferences start empty, with a warning through `onWarning`.
class FilePreferences final : public MemoryPreferences {
public:
    explicit FilePreferences(std::filesystem::path file);
    void Save() override;
    const std::filesystem::path& File() const { return _file; }
    /// Warning from loading (empty when the file was fine or missing).
    const std::string& LoadWarning() const { return _loadWarning; }

private:
    std::filesystem::path _file;
    std::string _loadWarning;
};

}  // namespace engine
