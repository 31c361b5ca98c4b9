#pragma once

#include "layout/legendfont.h"

#include <memory>
#include <stdexcept>
#include <string>

// Legend fonts read by FreeType and drawn one bit a pixel, so that legends of a few pixels stay
// crisp: by default the X11 misc-fixed bitmap fonts, one hand-drawn strike for each size from 6
// to 20 pixels; any font file FreeType reads (an outline font, given with --font) at any size.
namespace typeset {

// A font that cannot be used: "Cannot open font FILE: REASON".
class FontError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class FreeTypeFont : public layout::LegendFont
{
public:
    // The misc-fixed fonts of `folder` (4x6.pcf.gz to 10x20.pcf.gz). Throws FontError when
    // the folder holds none of them.
    static std::unique_ptr<FreeTypeFont> bitmapFonts(const std::string &folder = defaultFolder());
    // One font file. Throws FontError when FreeType cannot read it.
    static std::unique_ptr<FreeTypeFont> fromFile(const std::string &path);
    // Where the system keeps the misc-fixed fonts; on Windows, the folder beside the program
    // that they are installed into.
    static std::string defaultFolder();

    ~FreeTypeFont() override;
    FreeTypeFont(const FreeTypeFont &) = delete;
    FreeTypeFont &operator=(const FreeTypeFont &) = delete;

    int sizeFor(int wanted) override;
    layout::FontMetrics metrics(int size) override;
    std::optional<layout::GlyphImage> glyph(char32_t character, int size) override;

    struct Faces;

private:
    explicit FreeTypeFont(std::unique_ptr<Faces> faces);
    std::unique_ptr<Faces> m_faces;
};

} // namespace typeset
