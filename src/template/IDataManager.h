// A string-keyed store of simple values kept in one JSON file per store name. Owners build the
// keys and convert what they read back (a reloaded int comes back as a 64-bit int).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/core/Event.h"

namespace KOZ::PrototypeTemplate {

/// A stored value. Owners set int32, float, bool or string; values reloaded from the file are
/// int64, double, bool, string, or monostate for a JSON null.
using DataValue =
    std::variant<std::monostate, std::int32_t, std::int64_t, float, double, bool, std::string>;

/// Raised after every SetData with the key and the value set.
using DataManagerSet = engine::Event<const std::string&, const DataValue&>;

/// Any number or bool to a 32-bit int (fractions round half to even, true is 1; a string is
/// parsed; null is 0). Throws std::out_of_range when it does not fit and std::runtime_error
/// for text that is not an integer.
std::int32_t ToInt32(const DataValue& value);
/// Any number or bool to a float (a string is parsed; null is 0). Throws std::runtime_error for
/// text that is not a number.
float ToFloat(const DataValue& value);
/// Numbers are true when not zero; "true"/"false" in any case; null is false. Throws
/// std::runtime_error for other text.
bool ToBool(const DataValue& value);

class IDataManager;

/// The int stored under `key`, or nothing when there is no store or no value. A value that is
/// not a 32-bit integer marks the file as damaged (IDataManager::DiscardDamagedValue) and reads
/// as missing.
std::optional<std::int32_t> TryReadInt32(IDataManager* store, const std::string& key);
/// As TryReadInt32, for a value that converts to a finite float.
std::optional<float> TryReadFloat(IDataManager* store, const std::string& key);
/// As TryReadInt32, for a value that converts to a bool.
std::optional<bool> TryReadBool(IDataManager* store, const std::string& key);

class IDataManager {
public:
    virtual ~IDataManager() = default;

    virtual DataManagerSet& OnDataSet() = 0;
    /// True when the key is present with a non-null value.
    virtual bool HasData(const std::string& key) const = 0;
    /// The value under `key`; throws std::runtime_error when HasData(key) is false.
    virtual DataValue GetData(const std::string& key) const = 0;
    /// Adds or replaces; a null value is refused ("Object is null"). The file is not written.
    virtual void SetData(const std::string& key, DataValue data) = 0;
    /// Removes the key; throws std::runtime_error when it is absent.
    virtual void RemoveData(const std::string& key) = 0;
    /// Writes the whole store to its file.
    virtual void SaveData() = 0;
    /// Deletes the file; the values in memory stay.
    virtual void DeleteSave() = 0;
    /// A reader found that the value under `key` cannot be what its owner stored (`problem`
    /// says why): the key is dropped, so it reads as missing, and the file that held it is kept
    /// aside so that no later save overwrites it.
    virtual void DiscardDamagedValue(const std::string& key, const std::string& problem) = 0;
};

}  // namespace KOZ::PrototypeTemplate
