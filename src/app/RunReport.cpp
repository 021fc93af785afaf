/*
 * Builds each report line whole in memory, then hands it to the stream in one write. Both Write
 * overloads feed the same template, so a fixed field list and a run-time vector come out in one
 * format.
 */
#include "app/RunReport.h"

#include <cmath>
#include <string>
#include <vector>

double RunReport::Seconds(double t) {
    // For example, 0.0166666675 becomes 16666.6675, rounds to 16667 and is written as 0.016667.
    return std::round(t * 1e6) / 1e6;
}

template <typename Range>
void RunReport::WriteLine(double t, long frame, std::string_view event, const Range& fields) {
    if (_out == nullptr)
        return;
    _writer.BeginObject();
    _writer.Key("t");
    _writer.Value(Seconds(t));
    _writer.Key("frame");
    _writer.Value(frame);
    _writer.Key("event");
    _writer.Value(event);
    for (const auto& [key, value] : fields) {
        _writer.Key(key);
        value.Write(_writer);
    }
    _writer.EndObject();
    std::string line = _writer.Take();
    line.push_back('\n');
    _out->write(line.data(), static_cast<std::streamsize>(line.size()));
    _out->flush();
}

void RunReport::Write(double t, long frame, std::string_view event,
                      std::initializer_list<Field> fields) {
    WriteLine(t, frame, event, fields);
}

void RunReport::Write(double t, long frame, std::string_view event,
                      const std::vector<Field>& fields) {
    WriteLine(t, frame, event, fields);
}
