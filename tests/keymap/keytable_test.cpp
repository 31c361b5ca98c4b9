/*
 * Pins the key list's 113 entries to their codes and checks the form of their texts, then the byte
 * that packs a code with a lock flag. Codes 1 to 99 carry their number at a fixed column; 0 and
 * the entries after 99 are left out of that check. A cell has room for codes up to 127, so a code
 * read from one can lie past the table's end.
 */
#include "keymap/keytable.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

using namespace keymap;

TEST(KeyTable, HasTheEntriesAtTheirCodes)
{
    const auto &table = keyTable();
    ASSERT_EQ(table.size(), 113u);
    const struct
    {
        int code;
        const char *text;
    } cases[] = {
        {0, "None"},
        {1, "KBD_1            1"},
        {10, "KBD_0            10"},
        {49, "KBD_esc          49"},
        {68, "KBD_rightbracket 68"},
        {99, "KBD_kpperiod     99"},
        {100, "KBD_LAST //Dummy - don't use"},
        {107, "KBD_NT //next toolbar"},
        {112, "KBD_MMC //middle mouse click"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(keyEntryText(c.code), c.text) << "code " << c.code;
}

// KBD_rightbracket has 16 characters, which leaves just the one space at index 16 before its
// number at index 17.
TEST(KeyTable, KeyEntriesEndInTheirOwnCodeAtColumn18)
{
    for (int code = 1; code <= LastKeyEntry; ++code) {
        const std::string &text = keyEntryText(code);
        EXPECT_EQ(text.substr(17), std::to_string(code));
        EXPECT_EQ(text.rfind("KBD_", 0), 0u);
        EXPECT_EQ(text[16], ' ') << text;
    }
    for (const auto &text : keyTable()) {
        EXPECT_EQ(text.find('\t'), std::string::npos);
        EXPECT_NE(text.back(), ' ');
    }
}

TEST(KeyTable, CodesWithoutAnEntryRaiseTheListIndexError)
{
    // 113 is the first code past the end and 127 the largest that seven bits can hold.
    for (int code : {-1, 113, 117, 127}) {
        try {
            keyEntryText(code);
            FAIL() << "code " << code;
        } catch (const platform::ListIndexError &e) {
            EXPECT_EQ(std::string(e.what()),
                      "List index out of bounds (" + std::to_string(code) + ")");
        }
    }
}

TEST(KeyCell, CodeAndLockFlagRoundTrip)
{
    EXPECT_EQ(makeKeyCell(0, true), 0x80);
    EXPECT_EQ(makeKeyCell(112, true), 0xF0);
    EXPECT_EQ(makeKeyCell(5, false), 0x05);
    EXPECT_EQ(keyCellCode(0x80), 0);
    EXPECT_TRUE(keyCellLocked(0x80));
    EXPECT_EQ(keyCellCode(0xF0), 112);
    EXPECT_TRUE(keyCellLocked(0xF0));
    // The code in 0x71, 113, has no entry; hasKeyEntry tells that without the exception
    // keyEntryText would throw.
    EXPECT_EQ(keyCellCode(0x71), 113);
    EXPECT_FALSE(keyCellLocked(0x71));
    EXPECT_FALSE(hasKeyEntry(keyCellCode(0x71)));
}
