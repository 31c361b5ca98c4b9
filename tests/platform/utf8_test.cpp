/*
 * Checks the UTF-8 helpers from the single sequence up to whole strings. The first test fixes
 * which bytes form a sequence, the next ones encode and decode whole texts, and malformed bytes
 * must come out as U+FFFD. On Windows the conversions to and from UTF-16 are checked too, in a
 * form that refuses bad input and one that replaces it.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

using platform::utf8Sequence;

TEST(Utf8Sequence, TakesWellFormedSequencesOnly)
{
    const struct
    {
        // A std::string keeps a zero byte as text, but the literal "\0" would convert to an empty
        // one, so that row gives its length.
        std::string text;
        std::size_t length; // 0: not a sequence
        char32_t code;
    } cases[] = {
        {"A", 1, U'A'},
        {std::string(1, '\0'), 1, 0},
        {"\x7F", 1, 0x7F},
        {"\xC2\x80", 2, 0x80},
        {"\xC3\xA4", 2, 0xE4},
        {"\xDF\xBF", 2, 0x7FF},
        {"\xE0\xA0\x80", 3, 0x800},
        {"\xE2\x82\xAC", 3, 0x20AC},
        {"\xED\x9F\xBF", 3, 0xD7FF},
        {"\xEE\x80\x80", 3, 0xE000},
        {"\xEF\xBF\xBF", 3, 0xFFFF},
        {"\xF0\x90\x80\x80", 4, 0x10000},
        {"\xF0\x9F\x98\x80", 4, 0x1F600},
        {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        // Only the sequence at the start counts.
        {"\xC3\xA4xyz", 2, 0xE4},
        // Overlong forms.
        {"\xC0\x80", 0, 0},
        {"\xC1\xBF", 0, 0},
        {"\xE0\x9F\xBF", 0, 0},
        {"\xF0\x8F\xBF\xBF", 0, 0},
        // Surrogates, and beyond U+10FFFF.
        {"\xED\xA0\x80", 0, 0},
        {"\xED\xBF\xBF", 0, 0},
        {"\xF4\x90\x80\x80", 0, 0},
        {"\xF5\x80\x80\x80", 0, 0},
        {"\xFF", 0, 0},
        // A continuation byte alone, a sequence cut short or broken by another byte.
        {"\x80", 0, 0},
        {"\xBF", 0, 0},
        {"\xC3", 0, 0},
        {"\xE2\x82", 0, 0},
        {"\xF0\x9F\x98", 0, 0},
        {"\xC3"
         "A",
         0, 0},
        {"\xE2\x82"
         "A",
         0, 0},
    };
    for (const auto &c : cases) {
        char32_t code = 0;
        const std::size_t length = utf8Sequence(c.text, 0, code);
        EXPECT_EQ(length, c.length) << testing::PrintToString(c.text);
        // The code is compared only for an accepted sequence of the right length; the 0 in the
        // refused rows is a filler.
        if (c.length != 0 && length == c.length) {
            EXPECT_EQ(code, c.code) << testing::PrintToString(c.text);
        }
    }

    // A sequence inside a text, and one cut by the text's end.
    char32_t code = 0;
    // The result is the sequence's own length, 3, not the end position 5.
    EXPECT_EQ(utf8Sequence("ab\xE2\x82\xAC", 2, code), 3u);
    EXPECT_EQ(code, char32_t(0x20AC));
    // The view ends after E2 82, so the sequence at 2 has only two of its three bytes.
    EXPECT_EQ(utf8Sequence(std::string_view("ab\xE2\x82\xAC", 4), 2, code), 0u);
}

TEST(Utf8, EncodesEveryLengthAndDecodesItBack)
{
    const std::u32string codes = {U'A', 0, 0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF};
    const std::string encoded = platform::encodeUtf8(codes);
    // The length is given because the text holds a zero byte: three codes of 1 byte, two of 2, two
    // of 3 and two of 4 make 21.
    EXPECT_EQ(encoded,
              std::string("A\0\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"
                          "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
                          21));
    EXPECT_EQ(platform::decodeUtf8(encoded), codes);

    std::string appended = "x";
    platform::appendUtf8(appended, 0x20AC);
    EXPECT_EQ(appended, "x\xE2\x82\xAC");
}

TEST(Utf8, DecodingGivesAReplacementForEachByteThatStartsNoSequence)
{
    // After a bad byte, decoding goes on at the very next one. ED A0 80 thus gives three
    // replacements: ED starts no valid sequence, and A0 and 80 are continuation bytes alone. In E2
    // 82 A the letter survives. The literals are split before A and b because a hex escape would
    // take those letters as further digits.
    const struct
    {
        std::string text;
        std::u32string codes;
    } cases[] = {
        {"", U""},
        {"Esc", U"Esc"},
        {"\xC3\xA4\xE2\x82\xAC", U"\u00E4\u20AC"},
        {"a\xFF"
         "b",
         U"a\uFFFDb"},
        // A cut sequence: its lead and each of its continuation bytes.
        {"\xE2\x82", U"\uFFFD\uFFFD"},
        {"\xE2\x82"
         "A",
         U"\uFFFD\uFFFDA"},
        {"\xC0\x80", U"\uFFFD\uFFFD"},
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"\x80\xC3\xA4", U"\uFFFD\u00E4"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::decodeUtf8(c.text), c.codes) << testing::PrintToString(c.text);
}

#ifdef _WIN32
TEST(Utf16, ConvertsBothWaysAsTheSystemDoes)
{
    // Latin, CJK and a character beyond the Basic Multilingual Plane (a surrogate pair).
    const std::string text = "K\xC3\xA4 \xE6\x97\xA5 \xF0\x9F\x98\x80";
    const std::wstring wide = L"K\u00E4 \u65E5 \U0001F600";
    EXPECT_EQ(platform::utf16FromUtf8(text), wide);
    EXPECT_EQ(platform::utf16FromUtf8Replacing(text), wide);
    EXPECT_EQ(platform::utf8FromUtf16(wide), text);

    // Empty text converts to an empty string, which differs from the nullopt that marks a refusal.
    EXPECT_EQ(platform::utf16FromUtf8(""), std::wstring());
    EXPECT_EQ(platform::utf16FromUtf8Replacing(""), std::wstring());
    EXPECT_EQ(platform::utf8FromUtf16(L""), std::string());
}

TEST(Utf16, WhatIsNotUtf8IsRefusedOrReplaced)
{
    for (const std::string text : {"bad\xFF", "\xC3", "\xED\xA0\x80", "\xC0\x80"}) {
        EXPECT_EQ(platform::utf16FromUtf8(text), std::nullopt) << testing::PrintToString(text);
        const std::wstring shown = platform::utf16FromUtf8Replacing(text);
        // Only the presence of a replacement is checked here, not how many a longer bad sequence
        // gives.
        EXPECT_NE(shown.find(L'\uFFFD'), std::wstring::npos) << testing::PrintToString(text);
    }
    EXPECT_EQ(platform::utf16FromUtf8Replacing("bad\xFF"), L"bad\uFFFD");
    // A lone surrogate, which a Windows name may hold.
    EXPECT_EQ(platform::utf8FromUtf16(std::wstring(L"a") + wchar_t(0xD800) + L"b"),
              "a\xEF\xBF\xBD"
              "b");
}
#endif
