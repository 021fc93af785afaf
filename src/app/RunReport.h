// The headless runner's report: one compact JSON object per line (JSON Lines), each with the game
// time "t" in seconds (to the microsecond), the "frame" and the "event", then the event's own
// fields in a fixed order.
#pragma once

#include <initializer_list>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/json/JsonWriter.h"

class RunReport {
public:
    using Field = std::pair<std::string_view, engine::json::Value>;

    /// Lines go to `out` (not owned; nullptr writes nothing).
    explicit RunReport(std::ostream* out) : _out(out) {}

    /// Writes {"t":t,"frame":frame,"event":event, fields...} and a line break, flushed so a
    /// reader following the file sees each moment as it happens.
    void Write(double t, long frame, std::string_view event, std::initializer_list<Field> fields);
    /// Same with fields built at run time.
    void Write(double t, long frame, std::string_view event, const std::vector<Field>& fields);

    /// Seconds rounded to the microsecond: the frame steps are 32-bit floats, and their sum's
    /// last digits say nothing.
    static double Seconds(double t);

    /// Whether lines go anywhere: callers skip building fields for a report that writes nothing.
    bool Enabled() const { return _out != nullptr; }

private:
    template <typename Range>
    void WriteLine(double t, long frame, std::string_view event, const Range& fields);

    std::ostream* _out;
    engine::json::JsonWriter _writer;
};
