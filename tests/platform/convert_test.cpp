/*
 * Runs text to 32-bit integer conversion, plain printing and digit grouping against tables of
 * literal pairs. The failure message names the entry, and the loops go on after a mismatch, so one
 * wrong entry does not hide the next.
 */
#include "platform/convert.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

using platform::IntToStr;
using platform::StrToInt;

// A `$` or `0x` after the sign selects base 16, so `-$10` is -16. Leading zeros do not mean octal,
// and leading spaces are skipped.
TEST(StrToInt, AcceptsDecimalAndHexadecimalForms)
{
    const struct
    {
        const char *text;
        std::int32_t value;
    } cases[] = {
        {"14", 14},
        {"0", 0},
        {"-3", -3},
        {"+7", 7},
        {"   120", 120},
        {"007", 7},
        {"$1F", 31},
        {"0x1F", 31},
        {"0X1f", 31},
        {"-$10", -16},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"$7FFFFFFF", INT_MAX},
        {"-0x80000000", INT_MIN},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

TEST(StrToInt, RefusesEverythingElseWithTheWholeText)
{
    // Near misses of the accepted forms: a trailing space, a tab, a bare prefix, one past either
    // end. `$80000000` is out of range, not wrapped to INT_MIN.
    for (const char *text :
         {"", "-", "+", " ", "1a", "abc", "14 ", "1 4", "$", "0x", "--1", "2147483648",
          "-2147483649", "99999999999999999999", "$80000000", "0x1G", "\t5", "1.5", "٣"}) {
        try {
            StrToInt(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const platform::ConvertError &e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("'") + text + "' is not a valid integer value");
        }
    }
}

TEST(IntToStr, IsPlainDecimal)
{
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(120), "120");
    EXPECT_EQ(IntToStr(-3), "-3");
    // The magnitude of INT_MIN does not fit in 32 bits, so negating it first would overflow.
    EXPECT_EQ(IntToStr(INT_MIN), "-2147483648");
}

TEST(GroupedDigits, PutsACommaBeforeEachGroupOfThree)
{
    const struct
    {
        std::uint64_t value;
        const char *text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {38400, "38,400"},
        {38401, "38,401"},
        {100000, "100,000"},
        {999999, "999,999"},
        {1000000, "1,000,000"},
        {67108865, "67,108,865"},
        {UINT64_MAX, "18,446,744,073,709,551,615"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::groupedDigits(c.value), c.text) << c.value;
}
