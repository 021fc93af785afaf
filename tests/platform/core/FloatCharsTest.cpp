/*
 * Compares the floatchars functions with std::to_chars and std::from_chars, taking the build's
 * standard library as the reference. Ours and Library turn the same value and form into text,
 * which must match exactly, for random bit patterns as well as for picked edge values. Reading is
 * compared by error code, by the position where parsing stopped and, on success, by value.
 */
#include "platform/core/FloatChars.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

namespace fc = engine::floatchars;

// The largest double in fixed notation has 309 digits, so 512 bytes leave room to spare and an
// error here is not a matter of space.
template <typename F>
std::string Ours(F value, fc::Form form) {
    char buf[512];
    const auto r = fc::ToChars(buf, buf + sizeof buf, value, form);
    EXPECT_EQ(r.Ec, std::errc());
    return std::string(buf, r.Ptr);
}

template <typename F>
std::string Library(F value, fc::Form form) {
    char buf[512];
    // The overload without a format picks whichever of fixed and scientific is shorter: 100 is
    // written "100", but 1e20 becomes "1e+20".
    const auto r = form == fc::Form::Shortest ? std::to_chars(buf, buf + sizeof buf, value)
                   : form == fc::Form::Scientific
                       ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific)
                       : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

// Bits must be an unsigned type of the same size as F, because memcpy fills the whole value from
// it. Random patterns can also give NaN, infinities and subnormals. The fixed seed repeats the
// same values on every run, and the first mismatch ends the loop so that one defect does not flood
// the output.
template <typename F, typename Bits>
void CompareRandomPatterns(int count) {
    std::mt19937_64 rng(7);
    for (int i = 0; i < count; ++i) {
        const auto bits = static_cast<Bits>(rng());
        F value;
        std::memcpy(&value, &bits, sizeof value);
        for (const fc::Form form : {fc::Form::Shortest, fc::Form::Scientific}) {
            if (Ours(value, form) != Library(value, form)) {
                ADD_FAILURE() << "bits " << bits << ": " << Ours(value, form) << " vs "
                              << Library(value, form);
                return;
            }
        }
    }
}

// The browser build writes every saved and sent number through these: they must give the very
// text the desktop's standard library gives, or the files' exact form differs between builds.
TEST(FloatCharsTest, WritesWhatTheStandardLibraryWritesForRandomFloatsAndDoubles) {
    CompareRandomPatterns<float, std::uint32_t>(100000);
    CompareRandomPatterns<double, std::uint64_t>(20000);
}

TEST(FloatCharsTest, WritesTheEdgeValuesAsTheStandardLibrary) {
    const float floats[] = {0.0f,
                            -0.0f,
                            1.0f,
                            0.1f,
                            100.0f,
                            1e20f,
                            1e-7f,
                            123456.0f,
                            1e15f,
                            1e16f,
                            3.0e-45f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::min(),
                            0.3f,
                            2.5f,
                            -1234.5f,
                            std::numeric_limits<float>::infinity(),
                            16777216.0f};
    for (const float f : floats) {
        for (const fc::Form form : {fc::Form::Shortest, fc::Form::Scientific, fc::Form::Fixed})
            EXPECT_EQ(Ours(f, form), Library(f, form)) << f;
    }
    // The last: its correctly rounded 16 digits do not read back, the next 16-digit text up does.
    const double doubles[] = {
        0.1, 1e300, 5e-324, 123.456, 1e22, 1e23, 9007199254740993.0, 7.291122019556398e-304};
    // The fixed form is compared for floats only. Among these values, 9007199254740993 is 2^53 +
    // 1, which no double can hold, so it is stored as 9007199254740992.
    for (const double d : doubles) {
        for (const fc::Form form : {fc::Form::Shortest, fc::Form::Scientific})
            EXPECT_EQ(Ours(d, form), Library(d, form)) << d;
    }
}

TEST(FloatCharsTest, RefusesATooSmallBuffer) {
    char buf[3];
    // The text "1234.5" needs six characters and the buffer has three.
    EXPECT_EQ(fc::ToChars(buf, buf + sizeof buf, 1234.5f).Ec, std::errc::value_too_large);
}

// Reading must accept and refuse exactly what the standard library does: the data store's
// float parse and the preferences rely on a leading plus or space being refused.
TEST(FloatCharsTest, ReadsAndRefusesAsTheStandardLibrary) {
    // Some texts are read only in part: "12abc" stops after two characters, and "0x1p3" gives 0
    // and stops at the "x". Others, such as "3.4e39", lie outside the range of a float.
    const char* texts[] = {"1.5",   "-0.25",     "1e10",  "1E-3", ".5",     "5.",
                           "inf",   "-Infinity", "nan",   "+1",   " 1",     "",
                           "-",     "abc",       "1e",    "1e+",  "3.4e39", "1e-50",
                           "0x1p3", "12abc",     "1.2.3", "-.e1", "7e-46"};
    for (const char* text : texts) {
        const std::size_t n = std::strlen(text);
        float ours = 42.0f;
        float theirs = 42.0f;
        const auto r = fc::FromChars(text, text + n, ours);
        const auto l = std::from_chars(text, text + n, theirs);
        EXPECT_EQ(r.Ec, l.ec) << text;
        EXPECT_EQ(r.Ptr - text, l.ptr - text) << text;
        // On an error only the code and the position count. NaN is left out because it never
        // equals itself.
        if (l.ec == std::errc() && !std::isnan(theirs)) {
            EXPECT_EQ(ours, theirs) << text;
        }
    }
}

}  // namespace
