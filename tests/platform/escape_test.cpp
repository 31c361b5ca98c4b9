#include "platform/escape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What a message shows of bytes from outside: nothing that acts on a terminal or hides text.
TEST(Excerpt, ShowsWhatWouldActOnATerminalOrHideTextAsEscapes)
{
    const struct
    {
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"plain café", "plain café"},
        {"tab\tline\ncr\r", "tab\\tline\\ncr\\r"},
        {"\x1B[31mred\x07\x7F", "\\x1B[31mred\\x07\\x7F"},
        {"not \xFF\xFE utf-8", "not \\xFF\\xFE utf-8"},
        {"\xC2\x9B C1", "\\u009B C1"},
        {"evil\u202Egnp", "evil\\u202Egnp"},
        {"arabic\u061Cmark", "arabic\\u061Cmark"},
        {"zero\u200Bwidth\uFEFF", "zero\\u200Bwidth\\uFEFF"},
        {"tag\U000E0001\U000E007F", "tag\\U000E0001\\U000E007F"},
        {"\U000E0080 is no tag", "\U000E0080 is no tag"},
        {"\"quotes\" \\ stay", "\"quotes\" \\ stay"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::excerpt(c.bytes), c.shown) << c.shown;
}

TEST(Excerpt, CutsWithinItsLimitAndEscapesQuotesWhenAsked)
{
    EXPECT_EQ(platform::excerpt("abcdefghij", 10), "abcdefghij");
    EXPECT_EQ(platform::excerpt("abcdefghijk", 10), "abcdefg...");
    // An escape is never cut in two: it counts as the characters it takes.
    EXPECT_EQ(platform::excerpt("abcde\x1B", 8), "abcde...");
    EXPECT_EQ(platform::excerpt("abc", 10, false, true), "abc...");
    EXPECT_EQ(platform::excerpt("say \"hi\" \\", platform::NoExcerptLimit, true),
              "say \\\"hi\\\" \\\\");
}

} // namespace
