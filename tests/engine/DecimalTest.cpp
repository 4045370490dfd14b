// Decimal numbers read and written the same in every locale and on every platform.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "engine/text/Decimal.h"

namespace {

TEST(Decimal, ReadsTheLongestNumberAndStopsWhereItEnds) {
    struct Case {
        const char* text;
        bool ok;
        double value;
        // Characters consumed, checked through the end pointer. "1e3,2" stops at the comma after
        // 3, and "1e" uses 1 because an exponent without digits is left unread. A failed read
        // consumes nothing, except "1e400", which is passed over whole.
        size_t used;
    } cases[] = {
        {"12.5", true, 12.5, 4},    {"-0.25px", true, -0.25, 5}, {".5", true, 0.5, 2},
        {"5.", true, 5, 2},          {"1e3,2", true, 1000, 3},    {"2E-2", true, 0.02, 4},
        {"1e", true, 1, 1},          {"3e+", true, 3, 1},         {"+1", false, 0, 0},
        {"0x10", true, 0, 1},        {".", false, 0, 0},          {"-", false, 0, 0},
        {"", false, 0, 0},           {" 1", false, 0, 0},         {"1e400", false, 0, 5},
        {"Infinity!", true, INFINITY, 8},
    };
    for (const Case& c : cases) {
        std::string s = c.text;
        eng::DecimalRead r = eng::readDecimal(s.data(), s.data() + s.size());
        EXPECT_EQ(r.ok, c.ok) << c.text;
        EXPECT_EQ(size_t(r.end - s.data()), c.used) << c.text;
        if (c.ok) {
            EXPECT_EQ(r.value, c.value) << c.text;
        }
    }
    // The flag tells a well-formed number too large for a double from text that is no number; ok
    // is false for both.
    const std::string huge = "1e400";
    EXPECT_TRUE(eng::readDecimal(huge.data(), huge.data() + huge.size()).outOfRange);
    double v = 0;
    // This overload accepts only text that is a number to its end, so the trailing space fails it.
    EXPECT_FALSE(eng::readDecimal(std::string_view("1.5 "), v));
    EXPECT_TRUE(eng::readDecimal(std::string_view("-1.5"), v));
    EXPECT_EQ(v, -1.5);
}

TEST(Decimal, WritesTheShortestTextThatReadsBack) {
    struct Case {
        double value;
        // The shorter notation wins: 1e8 takes five characters as "1e+08" against nine written
        // out. On a tie, as with "0.001" and "1e-03", plain digits are kept.
        const char* text;
    } cases[] = {
        {0.5, "0.5"},       {120, "120"},           {-3, "-3"},          {0.1, "0.1"},
        {1e21, "1e+21"},    {1e8, "1e+08"},         {123456789, "123456789"},
        {-2.5e-7, "-2.5e-07"}, {0.001, "0.001"},    {1.0 / 3, "0.3333333333333333"},
        {0, "0"},           {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(eng::formatDecimal(c.value), c.text) << c.value;
    // 0.1 + 0.2 needs 17 significant digits; 5e-324 and 1.797...e308 are the smallest and largest
    // positive doubles.
    for (double d : {0.1 + 0.2, 6.02214076e23, 5e-324, 1.7976931348623157e308, -123.456}) {
        double back = 0;
        ASSERT_TRUE(eng::readDecimal(eng::formatDecimal(d), back)) << d;
        EXPECT_EQ(back, d);
    }
}

// A locale whose decimal point is a comma changes neither reading nor writing.
TEST(Decimal, TheLocaleDoesNotChangeTheText) {
    const char* was = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned.
    std::string saved = was ? was : "C";
    // A failed setlocale leaves the locale unchanged, so skipping here needs no restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    double v = 0;
    bool read = eng::readDecimal(std::string_view("2.75"), v);
    std::string text = eng::formatDecimal(1.25);
    // The locale is process-wide, so it is put back before anything is checked.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_TRUE(read);
    EXPECT_EQ(v, 2.75);
    EXPECT_EQ(text, "1.25");
}

}  // namespace
