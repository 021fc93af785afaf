/*
 * Turns a recorded session into one JSON object and back, checking the fields on the way in.
 * ToJson and Parse mirror each other, so a field added to one has to be added to the other. The
 * held spans travel as text in the --input form and are read by ParseHoldIntervals, while their
 * press points sit in a list of their own, matched by index. Read and Write join the two to the
 * disk.
 */
#include "app/Replay.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/core/Files.h"
#include "platform/json/Content.h"
#include "platform/json/JsonWriter.h"

namespace {

using engine::content::Json;
using engine::content::Node;

template <typename T>
void AppendNumber(std::string& out, T value) {
    // The shortest text of a double that reads back exactly takes at most 24 characters, so the
    // result needs no error check. Values must be finite: "nan" and "inf" are not JSON.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

double FiniteNumber(const Node& node) {
    if (!node.Value().is_number())
        node.Fail("expected a number");
    const double v = node.Value().get<double>();
    if (!std::isfinite(v))
        node.Fail("expected a finite number");
    return v;
}

/// A whole number within [min, max] (written without a fraction).
long long WholeNumber(const Node& node, long long min, long long max) {
    if (!node.Value().is_number_integer())
        node.Fail("expected a whole number");
    const bool isUnsigned = node.Value().is_number_unsigned();
    // An unsigned value above the largest long long would come out negative from the conversion
    // below, so it is refused first.
    if (isUnsigned && node.Value().get<unsigned long long>() >
                          static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
        node.Fail("must be within " + std::to_string(min) + ".." + std::to_string(max));
    const long long v = node.Value().get<long long>();
    if (v < min || v > max)
        node.Fail("must be within " + std::to_string(min) + ".." + std::to_string(max));
    return v;
}

float Coordinate(const Node& node) {
    const double v = FiniteNumber(node);
    // Checked before the cast, since converting a double beyond the float range, such as 1e39, is
    // undefined.
    if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
        node.Fail("out of the range of a float");
    return static_cast<float>(v);
}

/// [n0, n1, ...] of exactly `count` numbers.
Node Tuple(const Node& node, std::size_t count, const char* shape) {
    if (!node.IsArray() || node.Size() != count)
        node.Fail(std::string("expected ") + shape);
    return node;
}

// Fixed notation: an exponent's minus ("5e-08") would read as the span's dash.
void AppendFixed(std::string& out, double value) {
    // Fixed notation can be long: 5e-324 is "0.", 323 zeros and a 5, 326 characters in all.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    out.append(buffer, result.ptr);
}

}  // namespace

// Times must not be negative, or their minus would be taken for the dash. No spans give an empty
// text, which ParseHoldIntervals refuses, so Replay::Parse tests for it first.
std::string FormatHoldIntervals(const std::vector<HoldInterval>& spans) {
    std::string out;
    for (const HoldInterval& span : spans) {
        if (!out.empty())
            out += ',';
        AppendFixed(out, span.Start);
        out += '-';
        AppendFixed(out, span.End);
    }
    return out;
}

std::string Replay::ToJson() const {
    auto point = [](std::string& out, glm::vec2 p) {
        AppendNumber(out, p.x);
        out += ',';
        AppendNumber(out, p.y);
    };
    engine::json::JsonWriter w;
    w.BeginObject();
    w.Key("version");
    w.Value(Version);
    w.Key("seed");
    w.Value(Seed);
    w.Key("dt");
    // Formatted here and passed on raw so that it reads back as the same double: 1/60 becomes
    // 0.016666666666666666.
    std::string number;
    AppendNumber(number, Dt);
    w.RawValue(number);
    w.Key("start_level");
    w.Value(StartLevel);
    w.Key("frames");
    w.Value(Frames);
    w.Key("input");
    w.Value(FormatHoldIntervals(Holds));
    w.Key("points");
    std::string list = "[";
    for (std::size_t i = 0; i < Points.size(); ++i) {
        list += i == 0 ? "[" : ",[";
        point(list, Points[i]);
        list += ']';
    }
    list += ']';
    w.RawValue(list);
    w.Key("taps");
    list = "[";
    for (std::size_t i = 0; i < Taps.size(); ++i) {
        list += i == 0 ? "[" : ",[";
        AppendNumber(list, Taps[i].Time);
        list += ',';
        point(list, Taps[i].Point);
        list += ']';
    }
    list += ']';
    w.RawValue(list);
    w.EndObject();
    return w.Take();
}

Replay Replay::Parse(std::string_view text, const std::string& file) {
    const Json json = engine::content::ParseText(text, file);
    const Node root(json, file, "", text);
    root.RequireObject();
    Replay r;
    // Checked before the other fields, so a file of another layout is refused for its version and
    // not for some field it lacks.
    if (WholeNumber(root["version"], 0, std::numeric_limits<int>::max()) != Version)
        root["version"].Fail("only version " + std::to_string(Version) + " is known");
    r.Seed = static_cast<std::uint32_t>(WholeNumber(root["seed"], 0, 4294967295LL));
    {
        const Node dt = root["dt"];
        r.Dt = FiniteNumber(dt);
        // The same limits as --dt; frame counts are worked out by dividing by this value, so it
        // must not be zero.
        if (r.Dt < RunOptions::MinDt || r.Dt > 1.0)
            dt.Fail("must be within 0.000001..1");
    }
    r.StartLevel = static_cast<int>(WholeNumber(root["start_level"], 0, RunOptions::MaxStartLevel));
    r.Frames = static_cast<long>(WholeNumber(root["frames"], 0, RunOptions::MaxFrames));
    {
        const Node input = root["input"];
        const std::string spans = input.AsString();
        if (!spans.empty()) {
            try {
                r.Holds = ParseHoldIntervals(spans);
            } catch (const RunOptionsError& e) {
                // Cuts the option's name off the message, as the reader gave a file and not
                // --input. The messages of ParseHoldIntervals must keep that prefix for this to
                // work.
                input.Fail(std::string(e.what()).substr(std::string_view("--input: ").size()));
            }
        }
        for (std::size_t i = 1; i < r.Holds.size(); ++i) {
            // Each span already ends after it starts, so comparing neighbours proves the whole
            // order. Spans that touch, as in 1-2,2-3, are accepted.
            if (r.Holds[i].Start < r.Holds[i - 1].End)
                input.Fail("spans overlap or are out of order");
        }
    }
    {
        const Node points = root["points"];
        points.RequireArray();
        if (points.Size() != r.Holds.size())
            points.Fail("expected one point for each span of input");
        for (std::size_t i = 0; i < points.Size(); ++i) {
            const Node p = Tuple(points[i], 2, "[x, y]");
            r.Points.emplace_back(Coordinate(p[0]), Coordinate(p[1]));
        }
    }
    {
        const Node taps = root["taps"];
        taps.RequireArray();
        for (std::size_t i = 0; i < taps.Size(); ++i) {
            const Node t = Tuple(taps[i], 3, "[seconds, x, y]");
            ReplayTap tap;
            tap.Time = FiniteNumber(t[0]);
            if (tap.Time < 0.0)
                t[0].Fail("must not be negative");
            // Equal times pass, and such taps keep the order they have in the file.
            if (!r.Taps.empty() && tap.Time < r.Taps.back().Time)
                t[0].Fail("taps out of time order");
            tap.Point = {Coordinate(t[1]), Coordinate(t[2])};
            r.Taps.push_back(tap);
        }
    }
    return r;
}

Replay Replay::Read(const std::filesystem::path& path) {
    const std::string text = engine::content::ReadFile(path);
    return Parse(text, path.string());
}

void Replay::Write(const std::filesystem::path& path) const {
    engine::files::WriteAtomically(path, ToJson());
}
