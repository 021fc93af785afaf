/*
 * Converts a stored value to an int, a float or a bool, and reads such values from a store without
 * letting a failed conversion reach the caller. The three converters visit the variant, with one
 * branch for each group of types, and throw when text or a number cannot be converted. The TryRead
 * functions go through one template that checks for the key, fetches, converts and optionally
 * validates. A thrown error or a refused value ends in DiscardDamagedValue and an empty result, so
 * callers handle damaged and missing data alike.
 */
#include "template/IDataManager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace KOZ::PrototypeTemplate {

namespace {

constexpr const char* kOverflow = "Value was either too large or too small for an Int32.";

// The result is a view into the caller's characters, so it must not outlive them.
std::string_view Trim(std::string_view s) {
    // The cast matters because std::isspace is undefined for a negative char, such as a non-ASCII
    // byte where char is signed.
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

std::int32_t FromDouble(double d) {
    // NaN compares false with both limits, so without this test it would slip through to the cast,
    // which is undefined for it.
    if (std::isnan(d))
        throw std::out_of_range(kOverflow);
    // Rounding comes before the range check, so 2147483647.4 still fits while 2147483647.5 rounds
    // to 2147483648 and throws. Ties give 2 for 2.5 and 4 for 3.5.
    const double r = std::nearbyint(d);  // half to even
    if (r < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        r > static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        throw std::out_of_range(kOverflow);
    }
    return static_cast<std::int32_t>(r);
}

std::int32_t FromText(std::string_view text) {
    text = Trim(text);
    // std::from_chars accepts a leading minus but no plus, so the plus is removed first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // Parsing into 64 bits lets "3000000000" be read whole and then refused by the range check
    // below; text too long even for 64 bits is caught through ec.
    std::int64_t v = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec == std::errc::result_out_of_range)
        throw std::out_of_range(kOverflow);
    // Parsing stops at the first character that does not belong to the number, so the end pointer
    // must be compared: "12abc" and "1.5" are refused here.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) {
        throw std::runtime_error("Input string was not in a correct format.");
    }
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max()) {
        throw std::out_of_range(kOverflow);
    }
    return static_cast<std::int32_t>(v);
}

}  // namespace

std::int32_t ToInt32(const DataValue& value) {
    return std::visit(
        [](const auto& v) -> std::int32_t {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return 0;
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? 1 : 0;
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                return v;
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                if (v < std::numeric_limits<std::int32_t>::min() ||
                    v > std::numeric_limits<std::int32_t>::max()) {
                    throw std::out_of_range(kOverflow);
                }
                return static_cast<std::int32_t>(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return FromText(v);
            } else {
                // Float and double both land here; widening a float to double is exact, so one
                // rounding routine serves both.
                return FromDouble(static_cast<double>(v));
            }
        },
        value);
}

float ToFloat(const DataValue& value) {
    return std::visit(
        [](const auto& v) -> float {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return 0.0f;
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? 1.0f : 0.0f;
            } else if constexpr (std::is_same_v<T, std::string>) {
                std::string_view text = Trim(v);
                if (!text.empty() && text.front() == '+')
                    text.remove_prefix(1);
                float f = 0.0f;
                const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), f);
                // Text outside the float range, such as "1e50", sets ec and gets this same format
                // error. "inf" and "nan" do parse, so the result may not be finite.
                if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) {
                    throw std::runtime_error("Input string was not in a correct format.");
                }
                return f;
            } else {
                // Large integers lose precision here: 16777217 becomes 16777216.
                return static_cast<float>(v);
            }
        },
        value);
}

bool ToBool(const DataValue& value) {
    return std::visit(
        [](const auto& v) -> bool {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return false;
            } else if constexpr (std::is_same_v<T, std::string>) {
                // Works on a copy, since the visited string is const. Text such as "1" or "yes" is
                // refused, although the number 1 converts to true.
                std::string lower(Trim(v));
                std::transform(lower.begin(), lower.end(), lower.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                if (lower == "true")
                    return true;
                if (lower == "false")
                    return false;
                throw std::runtime_error("String was not recognized as a valid Boolean.");
            } else {
                return v != 0;
            }
        },
        value);
}

namespace {

// Without `valid`, each successfully converted value is accepted.
template <typename T>
std::optional<T> TryRead(IDataManager* store, const std::string& key,
                         T (*convert)(const DataValue&), bool (*valid)(T) = nullptr) {
    // GetData throws for an absent key, which the catch below would take for damage, so absence is
    // settled first.
    if (store == nullptr || !store->HasData(key))
        return std::nullopt;
    // Declared outside the try because the exception, and the text what() points to, are gone once
    // the handler ends.
    std::string problem;
    try {
        const T value = convert(store->GetData(key));
        if (valid == nullptr || valid(value))
            return value;
        problem = "out of range";
    } catch (const std::exception& e) {
        problem = e.what();
    }
    // Called after the handler, so an error raised by the store here reaches the caller. With the
    // key dropped, the next read returns at the first check and does not report it again.
    store->DiscardDamagedValue(key, problem);
    return std::nullopt;
}

}  // namespace

std::optional<std::int32_t> TryReadInt32(IDataManager* store, const std::string& key) {
    return TryRead<std::int32_t>(store, key, &ToInt32);
}

std::optional<float> TryReadFloat(IDataManager* store, const std::string& key) {
    // A double beyond the float range converts to an infinity, which no total can be.
    return TryRead<float>(store, key, &ToFloat, [](float f) { return std::isfinite(f); });
}

std::optional<bool> TryReadBool(IDataManager* store, const std::string& key) {
    return TryRead<bool>(store, key, &ToBool);
}

}  // namespace KOZ::PrototypeTemplate
