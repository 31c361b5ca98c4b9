#include "keymap/preview.h"

#include "keymap/keytable.h"

#include "image/tinyfont.h"

#include <gtest/gtest.h>

namespace {

// The legend's swatch of a key is its zone in small: the same outline colour and the same tint,
// as drawn over a mid-grey picture.
TEST(Preview, ALegendSwatchShowsItsKeysZoneAsDrawn)
{
    for (const bool locked : {false, true}) {
        keymap::PreviewSource source;
        source.rows = 40;
        source.colors.assign(std::size_t(source.rows) * keymap::MapWidth, 0x808080);
        for (int y = 10; y < 20; ++y) {
            for (int x = 10; x < 30; ++x)
                source.cells[std::size_t(keymap::cellIndex(x, y))]
                    = keymap::makeKeyCell(49, locked);
        }
        const int scale = 3, textSize = 2, margin = 2 * textSize;
        const image::RgbImage preview = keymap::renderPreview(source, scale);
        const int swatchX = margin, swatchY = source.rows * scale + margin;
        SCOPED_TRACE(locked ? "locked" : "not locked");
        // Outline, tint and (for a locked key) hatching at the same places in the pattern.
        EXPECT_EQ(preview.get(swatchX, swatchY), preview.get(10 * scale, 10 * scale));
        EXPECT_EQ(preview.get(swatchX + 2, swatchY + 1), preview.get(30 + 2, 30 + 1));
        EXPECT_NE(preview.get(swatchX + 2, swatchY + 1), preview.get(swatchX, swatchY));
        EXPECT_EQ(preview.get(swatchX + 1, swatchY + 3), preview.get(30 + 1, 30 + 3));
    }
}

// Key names are drawn as the key list spells them: small letters are not capitals.
TEST(TinyFont, DrawsSmallLettersApartFromCapitals)
{
    for (const char c : std::string("abcdefghijklmnopqrstuvwxyz")) {
        image::RgbImage small(3, 5, 0), capital(3, 5, 0);
        image::drawText(small, 0, 0, std::string(1, c), 1, 0xFFFFFF);
        image::drawText(capital, 0, 0, std::string(1, char(c - 'a' + 'A')), 1, 0xFFFFFF);
        image::RgbImage unknown(3, 5, 0);
        image::drawText(unknown, 0, 0, "\x01", 1, 0xFFFFFF);
        EXPECT_NE(small.rgb, capital.rgb) << c;
        EXPECT_NE(small.rgb, unknown.rgb) << c;
    }
}

} // namespace
