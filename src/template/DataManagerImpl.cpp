/*
 * Keeps named values in memory and in one JSON file. The constructor loads the file, SetData and
 * RemoveData change memory only, and SaveData writes everything back. Values sit in _datas in file
 * order, while _index maps each key to its position there, so the two must change together. The
 * rest guards the player's file: content that cannot be kept is moved aside before anything is
 * written, and a file that could not be read or moved blocks later saves.
 */
#include "template/DataManagerImpl.h"

#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "kits/basekit/logging/Logger.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/json/Content.h"
#include "platform/json/JsonWriter.h"

namespace KOZ::PrototypeTemplate {

const LoggerSettings DataManagerImpl::LogSettings("DataManager",
                                                  LoggerSettings::ColorFromBytes(24, 230, 241,
                                                                                 255));

namespace {

constexpr const char* kNullMessage = "Object is null";

// The stored form of one JSON member value; false when the store cannot hold it.
bool FromJson(const nlohmann::ordered_json& j, DataValue& out) {
    // Arrays and objects fall to the default case and are refused; only single values can be
    // stored.
    switch (j.type()) {
        case nlohmann::ordered_json::value_t::null:
            out = std::monostate{};
            return true;
        case nlohmann::ordered_json::value_t::boolean:
            out = j.get<bool>();
            return true;
        case nlohmann::ordered_json::value_t::number_integer:
            out = j.get<std::int64_t>();
            return true;
        // The parser yields non-negative whole numbers as unsigned, so an ordinary 5 arrives here
        // and becomes a signed integer. 9223372036854775807 still fits, while 9223372036854775808
        // is kept as a double, which may round large values.
        case nlohmann::ordered_json::value_t::number_unsigned: {
            const auto u = j.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                out = static_cast<std::int64_t>(u);
            } else {
                out = static_cast<double>(u);
            }
            return true;
        }
        case nlohmann::ordered_json::value_t::number_float:
            out = j.get<double>();
            return true;
        case nlohmann::ordered_json::value_t::string:
            out = j.get<std::string>();
            return true;
        default:
            return false;
    }
}

}  // namespace

// A std::exception from Load does not leave the constructor; it ends in an empty store, an error
// line and a failure event.
DataManagerImpl::DataManagerImpl(std::string fileName, std::filesystem::path dataFolder,
                                 engine::ILog* platformLog)
    : _fileName(std::move(fileName)),
      _dataFolder(std::move(dataFolder)),
      _platformLog(platformLog) {
    try {
        Load();
    } catch (const std::exception& e) {
        // The game goes on with an empty store rather than not starting.
        _datas.clear();
        // Cleared with _datas, because positions left over from a partial load would point at
        // nothing.
        _index.clear();
        // Makes SaveData refuse, so the empty store cannot overwrite a file that may still hold
        // good values.
        _unreadable = true;
        std::error_code ec;
        const DataFileFailure failure{
            Path(), std::string("not read: ") + (std::filesystem::is_directory(Path(), ec)
                                                     ? "a folder stands in its place"
                                                     : e.what())};
        WarningLog().LogError("The save file " + failure.Path + " " + failure.What +
                              "; started an empty " + _fileName +
                              " store that will not replace it");
        // Raised during construction, so only listeners subscribed beforehand hear of it. That is
        // possible because the event is static and not a member of the store.
        OnAnyFailure().Invoke(failure);
    }
}

engine::Event<const DataFileFailure&>& DataManagerImpl::OnAnyFailure() {
    // Created on first use and shared by all stores.
    static engine::Event<const DataFileFailure&> event;
    return event;
}

DataManagerImpl::DataManagerImpl(std::string fileName, const engine::IApplication& application,
                                 engine::ILog* platformLog)
    : DataManagerImpl(std::move(fileName), application.PersistentDataPath(), platformLog) {}

std::string DataManagerImpl::Path() const {
    return (_dataFolder / (_fileName + Extension)).string();
}

engine::ILog& DataManagerImpl::WarningLog() const {
    return _platformLog != nullptr ? *_platformLog : Logger::PlatformLog();
}

// Fills the store from the file. A file that does not exist is a normal first start and leaves the
// store empty; other obstacles throw and are handled by the constructor.
void DataManagerImpl::Load() {
    const std::filesystem::path path = Path();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        // An error here means it is unknown whether the file exists, so it counts as a failure and
        // not as a first start.
        if (ec)
            throw std::runtime_error("cannot inspect '" + path.string() + "': " + ec.message());
        return;
    }
    const auto text = engine::files::ReadAll(path);
    if (!text)
        throw std::runtime_error("cannot read '" + path.string() + "'");

    // With exceptions off, malformed text gives a discarded value, which is not an object either.
    // Broken JSON and a valid top-level list therefore take the same path below.
    const auto root = nlohmann::ordered_json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (!root.is_object()) {
        // Moved before the store goes on empty, so the next save cannot overwrite it. If the move
        // throws, the constructor catches it and blocks saving.
        const auto aside = engine::files::MoveAside(path);
        WarningLog().LogWarning("The save file " + path.string() +
                                " is not a JSON object; moved it to " + aside.string() +
                                " and started an empty " + _fileName + " store");
        return;
    }

    std::vector<std::string> skipped;
    for (const auto& [key, value] : root.items()) {
        DataValue data;
        if (!FromJson(value, data)) {
            skipped.push_back(key);
            continue;
        }
        // A key that comes up again replaces the earlier value in place, keeping one entry per
        // key.
        if (const auto it = _index.find(key); it != _index.end()) {
            _datas[it->second].second = std::move(data);
        } else {
            // The size before the append is the new entry's position: with three entries stored,
            // the new one gets 3.
            _index.emplace(key, _datas.size());
            _datas.emplace_back(key, std::move(data));
        }
    }
    if (!skipped.empty()) {
        // The next save would drop these members, so the original is kept aside untouched and
        // the values the store holds are written back at once.
        const std::string aside = KeepOriginalAside();
        // Keys are the file's own text: excerpts, and only the first few, keep the line short
        // and free of control characters.
        constexpr std::size_t kMaxKeysNamed = 8;
        std::string keys;
        for (std::size_t i = 0; i < skipped.size() && i < kMaxKeysNamed; ++i)
            keys += (keys.empty() ? "" : ", ") + engine::content::Excerpt(skipped[i]);
        // With ten skipped keys, eight are named and the line ends in "and 2 more".
        if (skipped.size() > kMaxKeysNamed)
            keys += " and " + std::to_string(skipped.size() - kMaxKeysNamed) + " more";
        WarningLog().LogWarning(
            "The save file " + path.string() + " holds values the store cannot keep (" + keys +
            "); kept the other values" + (aside.empty() ? "" : " and moved the file to " + aside));
    }
    Logger::Log("File loaded at " + Path(), LogLevel::Verbose, LogSettings);
}

// The pointer leads into _datas, so it is good only until an entry is added or erased.
const DataValue* DataManagerImpl::Find(const std::string& key) const {
    const auto it = _index.find(key);
    return it == _index.end() ? nullptr : &_datas[it->second].second;
}

bool DataManagerImpl::HasData(const std::string& key) const {
    const DataValue* value = Find(key);
    // A stored null counts as missing, although its entry stays in the store and is written back.
    return value != nullptr && !std::holds_alternative<std::monostate>(*value);
}

DataValue DataManagerImpl::GetData(const std::string& key) const {
    if (!HasData(key)) {
        throw std::runtime_error(
            "The " + _fileName +
            "DataManager does not contains this key. Use HasData() method before calling "
            "GetData()");
    }
    return *Find(key);
}

void DataManagerImpl::SetData(const std::string& key, DataValue data) {
    // Null is refused because HasData would report the key as missing straight after it was set.
    if (std::holds_alternative<std::monostate>(data))
        throw std::invalid_argument(kNullMessage);
    if (const auto it = _index.find(key); it != _index.end()) {
        // Copied, not moved, since data is still needed for the event below.
        _datas[it->second].second = data;
    } else {
        _index.emplace(key, _datas.size());
        _datas.emplace_back(key, data);
    }
    // Raised after the value is in place, so a listener that reads the key gets the new value.
    _onDataSet.Invoke(key, data);
}

void DataManagerImpl::RemoveData(const std::string& key) {
    // Checks the index rather than HasData, so an entry holding null can be removed too.
    if (_index.find(key) == _index.end()) {
        throw std::runtime_error("The " + _fileName + "DataManager does not contains this key");
    }
    Erase(key);
}

// The key must be present: the iterator is used unchecked, and both callers test for it first.
void DataManagerImpl::Erase(const std::string& key) {
    const auto it = _index.find(key);
    const std::size_t at = it->second;
    _index.erase(it);
    _datas.erase(_datas.begin() + static_cast<std::ptrdiff_t>(at));
    // Entries behind the erased one move down by one, so their positions must follow. Erasing b
    // from a=0, b=1, c=2 leaves a=0, c=1.
    for (auto& [k, i] : _index) {
        if (i > at)
            --i;
    }
}

// For values that loaded but that a reader found unusable; an unknown key is ignored.
void DataManagerImpl::DiscardDamagedValue(const std::string& key, const std::string& problem) {
    if (_index.find(key) == _index.end())
        return;
    Erase(key);
    // The values that are still good go back into the file at once, as after a load that
    // skipped members; the original stays untouched beside it.
    const std::string aside = KeepOriginalAside();
    WarningLog().LogWarning("The save file " + Path() + " holds a damaged value under " + key +
                            " (" + problem + "); it reads as missing" +
                            (aside.empty() ? "" : " and the file was moved to " + aside));
}

// Moves the file aside at most once per store, then writes the current values in its place.
// Returns the new location, or an empty string when this call moved nothing. Exceptions from the
// move and the write are reported here and not passed on.
std::string DataManagerImpl::KeepOriginalAside() {
    const std::filesystem::path path = Path();
    std::string aside;
    try {
        std::error_code ec;
        // After the first move, the file at this path is the store's own output, so a later call
        // rewrites it without moving it again.
        if (!_originalKeptAside && std::filesystem::exists(path, ec)) {
            aside = engine::files::MoveAside(path).string();
            _originalKeptAside = true;
        }
    } catch (const std::exception& e) {
        // Left where it is, and never replaced by this store.
        _unreadable = true;
        const DataFileFailure failure{path.string(), std::string("not kept aside: ") + e.what()};
        WarningLog().LogError("The save file " + failure.Path + " " + failure.What +
                              "; it will not be replaced");
        OnAnyFailure().Invoke(failure);
        return "";
    }
    // Writes only when the original has been moved; if there was no file to move, none is created.
    if (_originalKeptAside) {
        try {
            engine::files::WriteAtomically(path, Serialize());
        } catch (const std::exception& e) {
            // The original is already aside at this point, so a failed write is reported but does
            // not block later saves.
            const DataFileFailure failure{path.string(), std::string("not saved: ") + e.what()};
            WarningLog().LogError("The save file " + failure.Path + " " + failure.What);
            OnAnyFailure().Invoke(failure);
        }
    }
    return aside;
}

// Follows the order of _datas, so loaded keys keep their places and new ones come last.
std::string DataManagerImpl::Serialize() const {
    engine::json::JsonWriter writer;
    writer.BeginObject();
    for (const auto& [key, value] : _datas) {
        writer.Key(key);
        std::visit(
            [&writer](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::monostate>) {
                    // Null entries are written too, so loading and saving does not drop them.
                    writer.Null();
                } else {
                    writer.Value(v);
                }
            },
            value);
    }
    writer.EndObject();
    return writer.Take();
}

// Writes the whole store to disk. A failure in the steps below is announced through OnAnyFailure
// and then rethrown, so callers have to expect an exception.
void DataManagerImpl::SaveData() {
    const std::string text = Serialize();
    try {
        if (_unreadable) {
            // Thrown inside the try block so that a blocked save is announced like any other
            // failed one.
            throw std::runtime_error("'" + Path() +
                                     "' could not be read at start and is left as it is");
        }
        // Does nothing when the folder already exists; on a first save it creates the missing
        // levels.
        std::filesystem::create_directories(_dataFolder);
        engine::files::WriteAtomically(Path(), text);
    } catch (const std::exception& e) {
        OnAnyFailure().Invoke(DataFileFailure{Path(), std::string("not saved: ") + e.what()});
        throw;
    }
    Logger::Log("File saved at " + Path(), LogLevel::Verbose, LogSettings);
    // Reached only after a successful write.
    _onSaved(Path());
}

void DataManagerImpl::DeleteSave() {
    // remove returns false when there was no file and throws on other errors. The values in memory
    // stay, so a later SaveData writes them out again.
    if (std::filesystem::remove(Path())) {
        Logger::Log("File deleted at " + Path(), LogLevel::Verbose, LogSettings);
    } else {
        Logger::Log("No save file to delete", LogLevel::Verbose, LogSettings);
    }
}

}  // namespace KOZ::PrototypeTemplate
