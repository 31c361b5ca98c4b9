#pragma once

// Toolbar pictures drawn for the cap finder's tests: keys as a drawing program makes them, with
// outlines, bevels, legends and gaps, on a 24-bit bitmap.
#include "detect/regions.h"
#include "image/bitmap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace detecttest {

using detect::Box;

// Colours as 0x00BBGGRR.
constexpr std::uint32_t White = 0xFFFFFF, Black = 0x000000, Grey = 0xC0C0C0, Dark = 0x404040,
                        Shadow = 0x808080, Navy = 0x800000;

inline std::uint32_t grey(int level)
{
    return std::uint32_t(level) * 0x010101;
}

class Drawing
{
public:
    Drawing(int width, int height, std::uint32_t background)
        : picture(width, height, 24)
    {
        fill({0, 0, width, height}, background);
    }

    void fill(const Box &box, std::uint32_t colour)
    {
        for (int y = box.y; y < box.bottom(); ++y)
            for (int x = box.x; x < box.right(); ++x)
                picture.SetPixel(x, y, colour);
    }
    // A frame `thickness` pixels wide along the inside of the box.
    void outline(const Box &box, std::uint32_t colour, int thickness = 1)
    {
        fill({box.x, box.y, box.w, thickness}, colour);
        fill({box.x, box.bottom() - thickness, box.w, thickness}, colour);
        fill({box.x, box.y, thickness, box.h}, colour);
        fill({box.right() - thickness, box.y, thickness, box.h}, colour);
    }
    // A flat face inside a 3D edge: lighter along the top and the left, darker along the
    // bottom and the right.
    void bevelled(const Box &box, std::uint32_t face, std::uint32_t light, std::uint32_t dark,
                  int thickness)
    {
        fill(box, dark);
        fill({box.x, box.y, box.w - 1, thickness}, light);
        fill({box.x, box.y, thickness, box.h - 1}, light);
        fill({box.x + thickness, box.y + thickness, box.w - 2 * thickness, box.h - 2 * thickness},
             face);
    }
    // A legend glyph from rows of characters: '#' the ink, '+' and '.' two anti-aliasing
    // shades between ink and the face it stands on, anything else leaves the face.
    void glyph(int left, int top, const std::vector<std::string> &rows, std::uint32_t ink,
               std::uint32_t face)
    {
        const auto mix = [&](int parts) {
            std::uint32_t colour = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const int a = int((ink >> shift) & 0xFF), b = int((face >> shift) & 0xFF);
                colour |= std::uint32_t((a * parts + b * (3 - parts)) / 3) << shift;
            }
            return colour;
        };
        for (int y = 0; y < int(rows.size()); ++y) {
            for (int x = 0; x < int(rows[std::size_t(y)].size()); ++x) {
                const char c = rows[std::size_t(y)][std::size_t(x)];
                if (c == '#' || c == '+' || c == '.')
                    picture.SetPixel(left + x, top + y, mix(c == '#' ? 3 : c == '+' ? 2 : 1));
            }
        }
    }

    image::TBitmap picture;
};

// "A" and "0", anti-aliased, 5 x 7; the 0 encloses pixels of the face.
inline const std::vector<std::string> GlyphA
    = {".+#+.", "+#.#+", "#+.+#", "#####", "#+.+#", "#...#", "#...#"};
inline const std::vector<std::string> GlyphZero
    = {".###.", "#+ +#", "#   #", "#   #", "#   #", "#+ +#", ".###."};
// "#" as a bitmap font draws it, 4 x 5, with holes of the face between its bars.
inline const std::vector<std::string> GlyphHash = {"# # ", "####", "# # ", "####", "# # "};

} // namespace detecttest
