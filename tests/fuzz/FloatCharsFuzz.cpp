// The browser build's floating-point text (engine::floatchars) against the standard library's:
// reading any text gives what std::from_chars gives (the same value, end and error), and writing
// any float or double gives what std::to_chars writes, in each form.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "platform/core/FloatChars.h"

namespace {

// Compares bit patterns, so 0.0 and -0.0 count as different although == calls them equal. NaNs
// never compare equal with ==, so two of them match here when their signs agree, whatever their
// payload bits.
template <typename F>
bool SameValue(F a, F b) {
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

template <typename F>
void CompareReading(std::string_view text) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // Both outputs start from the same number because std::from_chars leaves its output alone on
    // an error. If the text is "abc", both must still hold 12.5, so a reader that writes despite
    // failing is caught by SameValue.
    F ours = F(12.5);
    F theirs = F(12.5);
    const auto a = engine::floatchars::FromChars(first, last, ours);
    const auto b = std::from_chars(first, last, theirs);
    const std::string what = std::string(sizeof(F) == 4 ? "float" : "double") + " reading \"" +
                             std::string(text.substr(0, 80)) + "\"";
    QV_FUZZ_CHECK(a.Ec == b.ec, what);
    // The pointers are comparable because both readers ran over the same buffer; equality means
    // they consumed the same number of characters.
    QV_FUZZ_CHECK(a.Ptr == b.ptr, what);
    QV_FUZZ_CHECK(SameValue(ours, theirs), what);
}

template <typename F>
void CompareWriting(F value) {
    using engine::floatchars::Form;
    // Plain selects the std::to_chars overload without a format, which picks the shorter of fixed
    // and scientific. Passing general instead would choose by printf's %g rules: 100000.0 gives
    // "1e+05" plain but "100000" with general.
    const struct {
        Form Ours;
        std::chars_format Theirs;
        bool Plain;
    } forms[] = {{Form::Shortest, std::chars_format::general, true},
                 {Form::Scientific, std::chars_format::scientific, false},
                 {Form::Fixed, std::chars_format::fixed, false}};
    for (const auto& form : forms) {
        // Fixed form needs the room: the double 5e-324 is written as "0." and 324 decimals, 326
        // characters.
        char ours[512];
        char theirs[512];
        const auto a = engine::floatchars::ToChars(ours, ours + sizeof ours, value, form.Ours);
        const auto b = form.Plain
                           ? std::to_chars(theirs, theirs + sizeof theirs, value)
                           : std::to_chars(theirs, theirs + sizeof theirs, value, form.Theirs);
        QV_FUZZ_CHECK(a.Ec == b.ec, std::string(theirs, b.ptr));
        QV_FUZZ_CHECK(std::string(ours, a.Ptr) == std::string(theirs, b.ptr),
                      std::string(ours, a.Ptr) + " vs " + std::string(theirs, b.ptr));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    CompareReading<float>(text);
    CompareReading<double>(text);
    if (size >= sizeof(double)) {
        double d;
        // Copying the bytes avoids an unaligned read and reaches any bit pattern, including
        // infinities, NaNs and subnormals. Inputs of 4 to 7 bytes skip this and test only the
        // float below.
        std::memcpy(&d, data, sizeof d);
        CompareWriting(d);
    }
    if (size >= sizeof(float)) {
        float f;
        std::memcpy(&f, data, sizeof f);
        CompareWriting(f);
    }
    return 0;
}
