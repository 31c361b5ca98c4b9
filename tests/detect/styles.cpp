/*
 * Draws the pictures that the cap finder's tests run on, each with the answers to compare against:
 * the caps' boxes, a zone count for each and a map of the pixels each cap wholly covers. A table
 * pairs a description with a function that draws its picture afresh at each call. Most styles
 * share one path: the ground is painted, then each key's box is registered, which yields the
 * number its shape is painted under, and at the end the bitmap and the map are taken from the
 * painter. Re-exported styles start from a finished picture and swap its bitmap, or scale boxes
 * and map along with it.
 */
#include "styles.h"

#include <algorithm>
#include <cmath>

namespace detecttest {

namespace {

// A picture being drawn, with the caps drawn so far.
struct Sheet
{
    Sheet(int width, int height, const Colour &ground)
        : painter(width, height, ground)
    { }

    // Registers a cap before it is painted. The index returned is the number to hand to the
    // painter, so that a value in the core map is also an index into caps and zones. The two lists
    // grow together and must stay the same length.
    int add(const Box &box, int zones = 1)
    {
        result.caps.push_back(box);
        result.zones.push_back(zones);
        return int(result.caps.size()) - 1;
    }

    // Takes the bitmap and the core map from the painter as they stand, so it has to follow the
    // last stroke; until then both are unset in the result.
    StylePicture done()
    {
        result.picture = painter.bitmap();
        result.core = painter.core();
        return result;
    }

    Painter painter;
    StylePicture result;
};

const Colour Ground = rgb(0x40444C), Ink = rgb(0x202020);
// Light faces, and faces of a middle tone for the styles that draw lighter and darker parts.
const Colour Faces[] = {rgb(0xE8E4D8), rgb(0xA8C8E8), rgb(0xF0B8A0), rgb(0xB8E0B0), rgb(0xD0C0E8)};
const Colour Tones[] = {rgb(0x3A6FB0), rgb(0xB04A3A), rgb(0x3A9050), rgb(0x8A5AB0), rgb(0xB08A2A)};
// The 16 legends and the 5 colours are both picked by a key's index, so a pair of legend and
// colour comes back only after 80 keys, more than either keyboard has.
const char *const Legends[]
    = {"Q", "W", "E", "R", "Tab", "Esc", "F1", "A", "S", "Del", "1", "2", "Alt", "Fn", "Up", "End"};

// A keyboard of four rows: keys of 30 x 24 and 28 x 24, wider ones, a space bar, a short
// bottom row; 5 pixels between keys.
std::vector<Box> boardKeys()
{
    // Each row runs from x = 6 to 314 on the canvas of 320, and the last ends at 96 + 18 = 114 of
    // 120, which leaves a margin of 6 all round. The rows are 6 pixels apart, and the bottom row
    // has wider gaps too, such as 160 to 200.
    std::vector<Box> keys;
    for (int i = 0; i < 8; ++i)
        keys.push_back({6 + 35 * i, 6, 30, 24});
    keys.push_back({286, 6, 28, 24});
    // Only the first pair names its type; the others take theirs from it.
    for (const auto &[x, w] :
         {std::pair {6, 60}, {71, 30}, {106, 30}, {141, 30}, {176, 70}, {251, 30}, {286, 28}})
        keys.push_back({x, 36, w, 24});
    for (const auto &[x, w] : {std::pair {6, 40}, {51, 150}, {206, 40}, {251, 30}, {286, 28}})
        keys.push_back({x, 66, w, 24});
    for (const auto &[x, w] : {std::pair {6, 22},
                               {33, 22},
                               {60, 22},
                               {100, 60},
                               {200, 22},
                               {227, 22},
                               {254, 22},
                               {286, 28}})
        keys.push_back({x, 96, w, 18});
    return keys;
}

// A tighter keyboard: five rows of keys of 22 x 18 pixels, 4 pixels apart, a wide key in each
// row.
std::vector<Box> tightKeys()
{
    std::vector<Box> keys;
    for (int row = 0; row < 5; ++row)
        for (int i = 0; i < 12; ++i) {
            // The wide key moves one place to the right with each row, from place 3 to place 7. It
            // is 48 wide, two keys and the gap between them (22 + 4 + 22), so the place after it
            // is skipped: in the first row it covers 82 to 130 and the next key starts at 134.
            const int wide = (row + 3) % 12;
            if (i == wide + 1)
                continue;
            keys.push_back({4 + 26 * i, 4 + 22 * row, i == wide ? 48 : 22, 18});
        }
    return keys;
}

std::string legendOf(std::size_t i, const Box &key)
{
    // Wide keys take a word by their width and the parity of their index: in boardKeys the one 150
    // wide is "Space", key 9 (60 wide) "Shift" and key 24 (60 wide) "Enter".
    if (key.w >= 60)
        return key.w > 100 ? "Space" : i % 2 ? "Shift" : "Enter";
    return Legends[i % std::size(Legends)];
}

using DrawCap = std::function<void(Painter &, const Box &, int cap, std::size_t i)>;

// The keyboard on a ground of `colour` painted over by `ground` (flat when none), each key
// drawn by `drawCap`.
StylePicture board(const DrawCap &drawCap, const std::function<void(Painter &)> &ground = {},
                   const Colour &colour = Ground, const std::vector<Box> &keys = boardKeys())
{
    // The canvas size is fixed, so the keys passed in must fit in 320 x 120.
    Sheet sheet(320, 120, colour);
    if (ground)
        ground(sheet.painter);
    // The ground is finished by now, so noise or a checker on it leaves the faces alone. Keys go
    // in list order, left to right and top to bottom, so a later key covers whatever an earlier
    // one's shadow spills onto its place.
    for (std::size_t i = 0; i < keys.size(); ++i)
        drawCap(sheet.painter, keys[i], sheet.add(keys[i]), i);
    return sheet.done();
}

// Painted without a cap number, so the maps still count the pixels under the letters as the cap's.
// Keys lower than 24 pixels get the smaller size.
void legend(Painter &p, const Box &key, std::size_t i, const Colour &ink)
{
    p.centredText(legendOf(i, key), key.x + key.w / 2.0, key.y + key.h / 2.0, key.h >= 24 ? 11 : 9,
                  ink);
}

// Rounded caps with anti-aliased edges and legends, as a screenshot of a toolbar shows them.
void roundedCap(Painter &p, const Box &key, int cap, std::size_t i)
{
    // Pixels that the rounded corners cover only in part are blended with the ground and stay out
    // of the core map.
    p.roundRect(key, 3.5, Faces[i % 5], cap);
    legend(p, key, i, Ink);
}

// The edges fall on whole pixels, so nothing is blended and the whole box is core.
void flatCap(Painter &p, const Box &key, int cap, std::size_t i)
{
    p.rect(key, Faces[i % 5], cap);
    legend(p, key, i, Ink);
}

StylePicture screenshot()
{
    return board(roundedCap);
}

// A picture with no cap boxes of its own, shown as another picture's with its pixels changed.
StylePicture repainted(StylePicture from, image::TBitmap picture)
{
    // Boxes, zones and core map are kept as they were, so the new bitmap must have the same size
    // and layout as the old one.
    from.picture = std::move(picture);
    return from;
}

// Boxes and core map are doubled together with the picture to keep them in step: the space bar at
// 28,40 of 90 x 16 becomes 56,80 of 180 x 32.
StylePicture doubledBoard(bool bilinear)
{
    // A small keyboard of 160 x 60, then doubled.
    Sheet sheet(160, 60, Ground);
    std::vector<Box> keys;
    for (int i = 0; i < 7; ++i)
        keys.push_back({4 + 20 * i, 4, 16, 14});
    for (const auto &[x, w] : {std::pair {4, 30}, {38, 16}, {58, 16}, {78, 40}, {122, 34}})
        keys.push_back({x, 22, w, 14});
    for (const auto &[x, w] : {std::pair {4, 20}, {28, 90}, {122, 34}})
        keys.push_back({x, 40, w, 16});
    for (std::size_t i = 0; i < keys.size(); ++i) {
        sheet.painter.rect(keys[i], Faces[i % 5], sheet.add(keys[i]));
        sheet.painter.centredText(Legends[i % std::size(Legends)], keys[i].x + keys[i].w / 2.0,
                                  keys[i].y + keys[i].h / 2.0, 8, Ink);
    }
    StylePicture small = sheet.done();
    StylePicture big;
    big.picture = doubled(small.picture, bilinear);
    for (const Box &box : small.caps)
        big.caps.push_back({2 * box.x, 2 * box.y, 2 * box.w, 2 * box.h});
    big.zones = small.zones;
    // The size must be that of the small canvas above. The same map serves both ways of scaling,
    // though the bilinear one blends a cap's outermost pixels with the ground.
    big.core = doubled(small.core, 160, 60);
    return big;
}

// The entries hold functions, not pictures: nothing is drawn until a test calls one.
const std::vector<Style> All = {
    {"rounded anti-aliased caps", screenshot},
    {"hard shadows",
     [] {
         return board([](Painter &p, const Box &key, int cap, std::size_t i) {
             // The shadow comes first so that the face covers all but a strip 3 pixels wide at the
             // right and bottom. In a gap of 5 that leaves 2 columns of plain ground. It has no
             // cap number, so it belongs to no cap.
             p.rect({key.x + 3, key.y + 3, key.w, key.h}, mix(Ground, rgb(0), 0.45));
             flatCap(p, key, cap, i);
         });
     }},
    {"soft shadows on a light ground",
     [] {
         return board(
             [](Painter &p, const Box &key, int cap, std::size_t i) {
                 // The blur spreads to every side, but the offset keeps it off keys already drawn:
                 // the shadow of the key at x = 41 starts at 43, 7 pixels (3.5 sigma) from the key
                 // that ends at 36.
                 p.blurredRect({key.x + 2, key.y + 3, key.w, key.h}, 2.0, rgb(0), 0.5);
                 p.roundRect(key, 3.5, Tones[i % 5], cap);
                 legend(p, key, i, rgb(0xFFFFFF));
             },
             {}, rgb(0xE8E8E8));
     }},
    {"gradient faces",
     [] {
         return board([](Painter &p, const Box &key, int cap, std::size_t i) {
             const Colour face = Faces[i % 5];
             // From 20 levels lighter in the top row to about 18 darker in the last: with a height
             // of 24, row 23 gives 20 - 40 * 23 / 24 = -18.3.
             p.roundRect(
                 key, 2.5, [&](int, int y) { return shade(face, 20 - 40.0 * (y - key.y) / key.h); },
                 cap);
             legend(p, key, i, Ink);
         });
     }},
    {"bevels",
     [] {
         return board([](Painter &p, const Box &key, int cap, std::size_t i) {
             const Colour face = Tones[i % 5];
             // The dark rectangle goes down first, over the whole key and with its number; the
             // light strips and the face lie inside it and need none. What they leave bare is the
             // shadowed edge, 2 pixels at the right and bottom. The strips stop a pixel short of
             // the far corners, which stay dark.
             p.rect(key, shade(face, -60), cap);
             p.rect({key.x, key.y, key.w - 1, 2}, shade(face, 60));
             p.rect({key.x, key.y, 2, key.h - 1}, shade(face, 60));
             p.rect({key.x + 2, key.y + 2, key.w - 4, key.h - 4}, face);
             legend(p, key, i, rgb(0xFFFFFF));
         });
     }},
    {"glossy caps, the upper half lighter",
     [] {
         return board([](Painter &p, const Box &key, int cap, std::size_t i) {
             const Colour face = Tones[i % 5];
             // A single step of 50 levels halfway down, after 12 rows of a key 24 high.
             p.roundRect(
                 key, 4, [&](int, int y) { return y < key.y + key.h / 2 ? shade(face, 50) : face; },
                 cap);
             legend(p, key, i, rgb(0xFFFFFF));
         });
     }},
    {"colour bands across caps",
     [] {
         return board([](Painter &p, const Box &key, int cap, std::size_t i) {
             const Colour a = Tones[i % 5], b = Faces[(i + 2) % 5], c = Tones[(i + 3) % 5];
             p.rect(key, a, cap);
             if (i % 2) {
                 p.rect({key.x, key.y + key.h / 3, key.w, key.h / 3}, b);
                 p.rect({key.x, key.y + 2 * key.h / 3, key.w, key.h - 2 * key.h / 3}, c);
             } else {
                 p.rect({key.x + key.w / 3, key.y, key.w / 3, key.h}, b);
                 // The last band takes what the division leaves over, so the bands fill the key: a
                 // width of 28 gives 9, 9 and 10.
                 p.rect({key.x + 2 * key.w / 3, key.y, key.w - 2 * key.w / 3, key.h}, c);
             }
         });
     }},
    {"legends that cut the face in two",
     [] {
         return board([](Painter &p, const Box &key, int cap, std::size_t i) {
             const Colour face = Faces[i % 5];
             p.rect(key, face, cap);
             if (i % 2) {
                 // A band of ink across the whole face, the legend cut out of it.
                 const Box band {key.x, key.y + key.h / 2 - 6, key.w, 12};
                 // On a key 24 high the band leaves 6 rows of face above and below; on one of 18,
                 // only 3. All of it stays one cap in the maps.
                 p.rect(band, Ink);
                 p.centredText(legendOf(i, key), band.x + band.w / 2.0, band.y + band.h / 2.0, 9,
                               face);
             } else {
                 // A bar of ink from the top edge to the bottom one, the legend beside it.
                 p.rect({key.x + key.w / 2 - 2, key.y, 4, key.h}, Ink);
                 // The bar leaves 13 columns on each side of a key 30 wide, so a single narrow
                 // letter is centred on the left quarter.
                 p.centredText("I", key.x + key.w / 4.0, key.y + key.h / 2.0, 9, Ink);
             }
         });
     }},
    {"JPEG of quality 75",
     [] {
         auto s = screenshot();
         // The picture is copied into the call, not moved: the order in which arguments are
         // evaluated is not fixed, and a move could empty it before jpegCopy reads it.
         return repainted(s, jpegCopy(s.picture, 75));
     }},
    {"JPEG of quality 85",
     [] {
         auto s = screenshot();
         return repainted(s, jpegCopy(s.picture, 85));
     }},
    {"JPEG of quality 90",
     [] {
         auto s = screenshot();
         return repainted(s, jpegCopy(s.picture, 90));
     }},
    {"8 bits, dithered to the web palette",
     [] {
         auto s = screenshot();
         return repainted(s, webPaletteCopy(s.picture));
     }},
    {"noise of 12 levels on the ground",
     [] {
         return board(flatCap, [](Painter &p) {
             // A fixed seed, set anew at each call, gives the same sequence of random numbers in
             // each run.
             std::mt19937 random(12);
             p.noise({0, 0, 320, 120}, 12, random);
         });
     }},
    {"noise of 25 levels on the ground",
     [] {
         return board(flatCap, [](Painter &p) {
             std::mt19937 random(25);
             // Two neighbouring ground pixels can differ by up to 50 levels in a channel. The
             // ground's darkest channel is 64, so none falls below 39.
             p.noise({0, 0, 320, 120}, 25, random);
         });
     }},
    {"JPEG of quality 75, caps 4 pixels apart on a light ground",
     [] {
         const StylePicture s = board(
             [](Painter &p, const Box &key, int cap, std::size_t i) {
                 // JPEG codes blocks of 8 x 8 pixels, so a block that takes in a gap of 4 between
                 // two caps also takes in pixels of a cap.
                 p.roundRect(key, 3, Tones[i % 5], cap);
                 legend(p, key, i, rgb(0xFFFFFF));
             },
             {}, rgb(0xDADADA), tightKeys());
         return repainted(s, jpegCopy(s.picture, 75));
     }},
    {"noise of 25 levels, caps 4 pixels apart",
     [] {
         return board(
             flatCap,
             [](Painter &p) {
                 std::mt19937 random(4);
                 p.noise({0, 0, 320, 120}, 25, random);
             },
             Ground, tightKeys());
     }},
    {"a fine checker on the ground",
     [] {
         return board(flatCap, [](Painter &p) {
             // Neighbouring squares differ by 36 levels in each channel.
             p.checker({0, 0, 320, 120}, shade(Ground, -18), shade(Ground, 18), 2);
         });
     }},
    {"a game pad: a plus-shaped pad, round buttons in a diamond",
     [] {
         Sheet sheet(320, 120, rgb(0x2E3440));
         Painter &p = sheet.painter;
         // The pad: one shape of two bars, with an arrow in each arm.
         const int pad = sheet.add({36, 36, 48, 48});
         const Colour padFace = rgb(0x5C667A);
         // Both bars carry one number and one colour, so they make a single cap, while the four
         // corners of its box, 16 x 16 each, show ground.
         p.rect({36, 52, 48, 16}, padFace, pad);
         p.rect({52, 36, 16, 48}, padFace, pad);
         for (const auto &[x, y] : {std::pair {60, 42}, {60, 78}, {42, 60}, {78, 60}})
             p.circle(x, y, 2.5, rgb(0xD8DEE9));
         // Start and select.
         p.roundRect({130, 54, 24, 12}, 6, rgb(0x808890), sheet.add({130, 54, 24, 12}));
         p.roundRect({166, 54, 24, 12}, 6, rgb(0x808890), sheet.add({166, 54, 24, 12}));
         // Four round buttons so close that each one's box takes in its neighbours' edges.
         const char *const names[] = {"Y", "X", "B", "A"};
         const Colour colours[] = {rgb(0xEBCB8B), rgb(0x5E81AC), rgb(0xBF616A), rgb(0xA3BE8C)};
         const std::pair<int, int> centres[] = {{250, 39}, {229, 60}, {271, 60}, {250, 81}};
         for (int i = 0; i < 4; ++i) {
             const auto [cx, cy] = centres[i];
             // The boxes of neighbours overlap by 7 x 7 pixels, while the circles stay apart:
             // their centres are 21 pixels away both ways, 29.7 in all, against two radii of 14.
             // These caps are registered with 0 zones.
             const int cap = sheet.add({cx - 14, cy - 14, 28, 28}, 0);
             p.circle(cx, cy, 14, colours[i], cap);
             p.centredText(names[i], cx, cy, 12, rgb(0xFFFFFF));
         }
         return sheet.done();
     }},
    {"a strip of one row of buttons",
     [] {
         Sheet sheet(320, 24, rgb(0xD8D8D8));
         for (int i = 0; i < 13; ++i) {
             // Only 2 rows of ground remain above and below the buttons, and 4 columns between
             // them.
             const Box button {4 + 24 * i, 2, 20, 20};
             sheet.painter.roundRect(button, 3, Tones[i % 5], sheet.add(button));
             sheet.painter.centredText(Legends[i % std::size(Legends)], button.x + 10,
                                       button.y + 10, 9, rgb(0xFFFFFF));
         }
         return sheet.done();
     }},
    {"caps flush with every edge, a space bar with three",
     [] {
         Sheet sheet(320, 120, Ground);
         std::vector<Box> keys;
         for (int i = 0; i < 6; ++i)
             keys.push_back({46 * i, 0, 40, 26});
         keys.push_back({276, 0, 44, 26});
         for (int i = 0; i < 5; ++i)
             keys.push_back({65 * i, 32, 60, 26});
         keys.push_back({0, 64, 30, 20});
         keys.push_back({290, 64, 30, 20});
         // This bar touches the left, right and bottom edges, so the ground reaches the picture's
         // border only through the gaps between keys at the top and the sides.
         keys.push_back({0, 90, 320, 30});
         for (std::size_t i = 0; i < keys.size(); ++i) {
             sheet.painter.rect(keys[i], Faces[i % 5], sheet.add(keys[i]));
             legend(sheet.painter, keys[i], i, Ink);
         }
         return sheet.done();
     }},
    {"a space bar of 180 x 40",
     [] {
         Sheet sheet(320, 120, Ground);
         std::vector<Box> keys;
         for (int i = 0; i < 8; ++i)
             keys.push_back({10 + 38 * i, 8, 32, 32});
         keys.push_back({10, 60, 40, 40});
         // About seven times the area of a key in the top row (7200 pixels against 1024).
         keys.push_back({70, 60, 180, 40});
         keys.push_back({270, 60, 40, 40});
         for (std::size_t i = 0; i < keys.size(); ++i) {
             sheet.painter.roundRect(keys[i], 3.5, Faces[i % 5], sheet.add(keys[i]));
             legend(sheet.painter, keys[i], i, Ink);
         }
         return sheet.done();
     }},
    {"doubled, each pixel repeated", [] { return doubledBoard(false); }},
    {"doubled, bilinear", [] { return doubledBoard(true); }},
    {"legends in the ground's colour at a corner",
     [] {
         // The ink's box sits exactly in a corner of the key, top left for odd keys and bottom
         // right for even ones, so letters of the ground's colour can run into the ground and bite
         // into the face. The core map still gives those pixels to the cap. The box must be
         // measured at the size drawn, 11 in both calls.
         return board([](Painter &p, const Box &key, int cap, std::size_t i) {
             p.rect(key, Faces[i % 5], cap);
             const std::string text = legendOf(i, key);
             const Box ink = Painter::inkBox(text, 11);
             if (i % 2)
                 p.textAt(text, key.x, key.y, 11, Ground);
             else
                 p.textAt(text, key.right() - ink.w, key.bottom() - ink.h, 11, Ground);
         });
     }},
    {"caps in another's notch",
     [] {
         Sheet sheet(320, 120, Ground);
         Painter &p = sheet.painter;
         // An ISO Enter, with the key beside it reaching into its notch.
         const int enter = sheet.add({200, 20, 40, 48}, 2);
         p.rect({200, 20, 40, 24}, Faces[0], enter);
         p.rect({212, 44, 28, 24}, Faces[0], enter);
         p.centredText("Enter", 220, 32, 10, Ink);
         // The notch is 12 wide, from x = 200 to 212, below y = 44. This key reaches 8 pixels into
         // it and keeps 4 from the Enter both above and beside, so the boxes overlap but the
         // shapes do not.
         p.rect({178, 48, 30, 20}, Faces[1], sheet.add({178, 48, 30, 20}));
         p.centredText("#", 193, 58, 10, Ink);
         // A large cap with a small notch at its lower right, a small cap in it.
         const int large = sheet.add({20, 20, 80, 50}, 0);
         p.rect({20, 20, 80, 38}, Faces[2], large);
         p.rect({20, 58, 64, 12}, Faces[2], large);
         p.centredText("Panel", 50, 40, 11, Ink);
         // The notch spans 84 to 100 by 58 to 70, inside the large cap's box. The small cap lies
         // wholly in it, 3 pixels from the large one's face at its left and above.
         p.rect({87, 61, 11, 8}, Faces[3], sheet.add({87, 61, 11, 8}));
         return sheet.done();
     }},
};

} // namespace

// The list lives as long as the program, so callers may keep the reference.
const std::vector<Style> &styles()
{
    return All;
}

} // namespace detecttest
