// An analytics event: an ordered set of named fields, frozen once built. Events come only from
// an Event::Builder; Event::ToJson turns a list of them into the body the event backend takes.
//
//     auto event = Event::Builder("start_level", valueJson)
//                      .Put("installation_id", id)
//                      .Put("local_ts_millis", millis)   // any integer, kept as 64-bit
//                      .Put("online", true)
//                      .Build();
//     std::string body = Event::ToJson({event});  // {"events":[{"event_type":...}]}
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace KOZ::Kit::EventKit {

/// A field's value: absent (JSON null), text, 64-bit integer or boolean.
using FieldValue = std::variant<std::monostate, std::string, std::int64_t, bool>;

class Event {
public:
    /// The fields in the order they were put.
    using Fields = std::vector<std::pair<std::string, FieldValue>>;

    /// Collects the fields of one event and refuses a name twice.
    class Builder {
    public:
        /// Starts with "event_type" and "value", in that order. An absent type or value throws
        /// std::invalid_argument "Should not be null".
        Builder(std::optional<std::string> eventType, std::optional<std::string> eventValue);

        /// Adds a field at the end and returns this builder for chaining. A name already put
        /// (compared exactly) throws std::invalid_argument "Key already put: <name>" and leaves
        /// the fields unchanged.
        Builder& Put(std::string fieldName, FieldValue fieldValue);
        /// Text field; a null pointer is stored as absent.
        Builder& Put(std::string fieldName, const char* fieldValue) {
            return Put(std::move(fieldName),
                       fieldValue == nullptr ? FieldValue() : FieldValue(std::string(fieldValue)));
        }
        /// Any integer field, kept as a 64-bit integer.
        template <std::integral T>
        requires(!std::same_as<T, bool> &&
                 !std::same_as<T, std::int64_t>) Builder& Put(std::string fieldName, T fieldValue) {
            return Put(std::move(fieldName), FieldValue(static_cast<std::int64_t>(fieldValue)));
        }

        /// A new event holding a copy of the fields; later Put calls do not reach it.
        Event Build() const;

        const Fields& GetFields() const { return _fields; }

    private:
        Fields _fields;
    };

    /// The shape of a JSON body: one field list per event, in list order.
    struct EventList {
        std::vector<Fields> events;
    };

    const Fields& GetFields() const { return _fields; }
    /// The value of a field, or nullptr when the event has no field of that name.
    const FieldValue* Find(std::string_view fieldName) const;

    /// The compact JSON text {"events":[{...},...]} with each event's fields in order.
    static std::string ToJson(const std::vector<Event>& events);
    /// The same for an already assembled list.
    static std::string ToJson(const EventList& list);

    /// 16 lower-case hex digits (FNV-1a, 64 bits) of the event's compact JSON object: names one
    /// event in a log without showing its content.
    std::string Fingerprint() const;

    friend bool operator==(const Event&, const Event&) = default;

private:
    friend class Builder;
    // The event storage rebuilds the events it reads back from its file.
    friend class EventStorage;

    explicit Event(Fields fields) : _fields(std::move(fields)) {}

    Fields _fields;
};

}  // namespace KOZ::Kit::EventKit
