/*
 * Gathers named values into events and writes events as JSON. A builder starts with two required
 * fields, refuses repeated names, and copies its list into the event that Build returns.
 * WriteFields turns one field list into an object for both ToJson overloads and for Fingerprint,
 * so the hash covers the same object text that a batch body carries.
 */
#include "kits/eventkit/Event.h"

#include <stdexcept>

#include "platform/json/JsonWriter.h"

namespace KOZ::Kit::EventKit {

namespace {

constexpr const char* NullMessage = "Should not be null";

void WriteFields(engine::json::JsonWriter& writer, const Event::Fields& fields) {
    writer.BeginObject();
    for (const auto& [name, value] : fields) {
        writer.Key(name);
        std::visit(
            [&writer](const auto& v) {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) {
                    writer.Null();
                } else {
                    writer.Value(v);
                }
            },
            value);
    }
    writer.EndObject();
}

}  // namespace

Event::Builder::Builder(std::optional<std::string> eventType,
                        std::optional<std::string> eventValue) {
    if (!eventType.has_value() || !eventValue.has_value()) {
        throw std::invalid_argument(NullMessage);
    }
    // Two fields from here, six from SendEvent and "configs" make nine, so twelve slots spare such
    // an event any reallocation.
    _fields.reserve(12);
    _fields.emplace_back("event_type", std::move(*eventType));
    _fields.emplace_back("value", std::move(*eventValue));
}

Event::Builder& Event::Builder::Put(std::string fieldName, FieldValue fieldValue) {
    // The scan covers the constructor's two names as well, so putting "value" again throws.
    for (const auto& field : _fields) {
        if (field.first == fieldName)
            throw std::invalid_argument("Key already put: " + fieldName);
    }
    _fields.emplace_back(std::move(fieldName), std::move(fieldValue));
    return *this;
}

Event Event::Builder::Build() const {
    return Event(_fields);
}

// The pointer leads into this event's own list, so it must not outlive the event.
const FieldValue* Event::Find(std::string_view fieldName) const {
    for (const auto& [name, value] : _fields) {
        if (name == fieldName)
            return &value;
    }
    return nullptr;
}

std::string Event::Fingerprint() const {
    engine::json::JsonWriter writer;
    WriteFields(writer, _fields);
    // Unsigned multiplication wraps modulo 2^64, as the hash needs; the cast to unsigned char
    // keeps bytes above 0x7F from being sign-extended into the upper bits.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : writer.Str()) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    constexpr char hex[] = "0123456789abcdef";
    std::string out(16, '0');
    // Filled from the last digit backwards, so leading zeros stay: a hash of 0x2F gives fourteen
    // zeros, then "2f".
    for (int i = 15; i >= 0; --i, hash >>= 4)
        out[static_cast<std::size_t>(i)] = hex[hash & 0xF];
    return out;
}

std::string Event::ToJson(const std::vector<Event>& events) {
    engine::json::JsonWriter writer;
    writer.BeginObject();
    writer.Key("events");
    writer.BeginArray();
    for (const auto& event : events)
        WriteFields(writer, event._fields);
    writer.EndArray();
    writer.EndObject();
    return writer.Take();
}

// Takes plain field lists that need not come from a builder; a name given twice in one is written
// twice.
std::string Event::ToJson(const EventList& list) {
    engine::json::JsonWriter writer;
    writer.BeginObject();
    writer.Key("events");
    writer.BeginArray();
    for (const auto& fields : list.events)
        WriteFields(writer, fields);
    writer.EndArray();
    writer.EndObject();
    return writer.Take();
}

}  // namespace KOZ::Kit::EventKit
