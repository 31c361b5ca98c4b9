#include "freetypefont.h"

#include "platform/process.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <list>
#include <map>
#include <vector>

namespace typeset {

namespace {

// The misc-fixed strikes by pixel height, one file each.
struct Strike
{
    int height;
    const char *file;
};
constexpr Strike MiscFixed[] = {
    {6, "4x6.pcf.gz"},   {7, "5x7.pcf.gz"},   {8, "5x8.pcf.gz"},    {9, "6x9.pcf.gz"},
    {10, "6x10.pcf.gz"}, {12, "6x12.pcf.gz"}, {13, "6x13.pcf.gz"},  {14, "7x14.pcf.gz"},
    {15, "9x15.pcf.gz"}, {18, "9x18.pcf.gz"}, {20, "10x20.pcf.gz"},
};

// A name in UTF-8 as a path, and back: on Windows, a path made from or turned into a plain
// string takes the C library's locale instead.
std::filesystem::path pathOf(const std::string &name)
{
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string nameOf(const std::filesystem::path &path)
{
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

// FreeType's failures in words, for the ones a font file given by hand meets.
std::string reason(FT_Error error)
{
    switch (error) {
    case FT_Err_Cannot_Open_Resource:
        return "it cannot be opened";
    case FT_Err_Unknown_File_Format:
        return "it is not a font (FreeType reads TrueType, OpenType, Type 1, PCF and BDF fonts)";
    case FT_Err_Invalid_File_Format:
    case FT_Err_Invalid_Table:
    case FT_Err_Invalid_Offset:
    case FT_Err_Invalid_Argument:
    case FT_Err_Array_Too_Large:
    case FT_Err_Invalid_Glyph_Index:
    case FT_Err_Invalid_Character_Code:
        return "it is damaged or not a font";
    case FT_Err_Out_Of_Memory:
        return "there is not enough memory to read it";
    case FT_Err_Missing_Module:
        return "this build of FreeType has no reader for its kind of font";
    default:
        break;
    }
    const char *text = FT_Error_String(error);
    return text ? std::string(text)
                : "FreeType cannot read it (its error " + std::to_string(error) + ")";
}

// Why a font file cannot even be opened: what the file system says of it.
std::string unopenable(const std::string &path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(pathOf(path), error);
    if (status.type() == std::filesystem::file_type::not_found)
        return "there is no such file";
    if (status.type() == std::filesystem::file_type::directory)
        return "it is a folder, not a font file";
    if (error || status.type() != std::filesystem::file_type::regular)
        return "it is not a file that can be read";
    return "it cannot be read";
}

// A bitmap font's glyphs carry their blank columns in their bitmaps; cut to the ink, a legend is
// measured by what it shows (a 4 x 6 cell is 3 columns of ink).
layout::GlyphImage trimmed(layout::GlyphImage glyph)
{
    int left = glyph.width, right = -1, top = glyph.height, bottom = -1;
    for (int y = 0; y < glyph.height; ++y) {
        for (int x = 0; x < glyph.width; ++x) {
            if (glyph.ink[std::size_t(y * glyph.width + x)]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    layout::GlyphImage cut;
    cut.advance = glyph.advance;
    if (right < 0)
        return cut; // a space
    cut.width = right - left + 1;
    cut.height = bottom - top + 1;
    cut.left = glyph.left + left;
    cut.top = glyph.top - top;
    cut.ink.resize(std::size_t(cut.width * cut.height));
    for (int y = 0; y < cut.height; ++y) {
        for (int x = 0; x < cut.width; ++x)
            cut.ink[std::size_t(y * cut.width + x)]
                = glyph.ink[std::size_t((y + top) * glyph.width + x + left)];
    }
    return cut;
}

} // namespace

struct FreeTypeFont::Faces
{
    FT_Library library = nullptr;
    // Bitmap fonts: one face a size, opened when first asked for. A font file: one face (key 0)
    // set to each size as it is asked for.
    std::map<int, std::string> files;
    std::map<int, FT_Face> faces;
    bool oneFile = false;
    std::vector<int> strikes; // a bitmap font file's own sizes
    std::map<int, layout::FontMetrics> metrics;
    std::list<std::vector<FT_Byte>> unpacked; // the bytes of faces read from memory

    ~Faces()
    {
        for (auto &[size, face] : faces)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }

    FT_Face open(const std::string &path)
    {
        FT_Face face = nullptr;
        FT_Error error = 0;
        std::error_code ignored;
        if (!std::filesystem::is_regular_file(pathOf(path), ignored))
            throw FontError("Cannot open font " + path + ": " + unopenable(path));
        if (path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0) {
            // FreeType reads a compressed font by seeking in it, which unpacks it again from
            // its start each time: several times slower than the whole of tvk's work with a
            // font of all Unicode. Unpacked once here, it is read from memory.
            std::vector<FT_Byte> &bytes = unpacked.emplace_back(unpack(path));
            error = FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face);
        } else {
            error = FT_New_Face(library, path.c_str(), 0, &face);
        }
        if (error == FT_Err_Cannot_Open_Resource)
            throw FontError("Cannot open font " + path + ": " + unopenable(path));
        if (error)
            throw FontError("Cannot open font " + path + ": " + reason(error));
        return face;
    }

    static std::vector<FT_Byte> unpack(const std::string &path)
    {
        // Fonts are well below this; it bounds what a wrong file can make tvk unpack.
        constexpr std::size_t MaxBytes = std::size_t(64) << 20;
        gzFile file = gzopen(path.c_str(), "rb");
        if (!file)
            throw FontError("Cannot open font " + path + ": " + unopenable(path));
        std::vector<FT_Byte> bytes;
        int count = 0;
        do {
            const std::size_t done = bytes.size();
            bytes.resize(done + 65536);
            count = gzread(file, bytes.data() + done, 65536);
            bytes.resize(done + std::size_t(std::max(count, 0)));
        } while (count > 0 && bytes.size() <= MaxBytes);
        gzclose(file);
        if (count < 0)
            throw FontError("Cannot open font " + path + ": it is damaged (not whole gzip data)");
        if (bytes.size() > MaxBytes)
            throw FontError("Cannot open font " + path + ": it is far larger than a font");
        return bytes;
    }

    // The face drawing `size`, set to it.
    FT_Face face(int size)
    {
        if (oneFile) {
            FT_Face face = faces.at(0);
            if (FT_IS_SCALABLE(face)) {
                FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
            } else {
                for (int i = 0; i < face->num_fixed_sizes; ++i) {
                    if (face->available_sizes[i].height == size)
                        FT_Select_Size(face, i);
                }
            }
            return face;
        }
        auto found = faces.find(size);
        if (found == faces.end())
            found = faces.emplace(size, open(files.at(size))).first;
        return found->second;
    }
};

FreeTypeFont::FreeTypeFont(std::unique_ptr<Faces> faces)
    : m_faces(std::move(faces))
{ }

FreeTypeFont::~FreeTypeFont() = default;

std::string FreeTypeFont::defaultFolder()
{
#ifdef _WIN32
    // Windows has no system folder of these fonts: they go with the program, so that a copied
    // or moved installation keeps finding them.
    const std::string folder = TOVRIK_BITMAP_FONT_DIR;
    if (!pathOf(folder).is_absolute())
        return platform::programFolder() + folder;
    return folder;
#else
    return TOVRIK_BITMAP_FONT_DIR;
#endif
}

std::unique_ptr<FreeTypeFont> FreeTypeFont::bitmapFonts(const std::string &folder)
{
    auto faces = std::make_unique<Faces>();
    if (const FT_Error error = FT_Init_FreeType(&faces->library))
        throw FontError("Cannot start FreeType: " + reason(error));
    for (const Strike &strike : MiscFixed) {
        const std::filesystem::path path = pathOf(folder) / strike.file;
        std::error_code ignored;
        if (std::filesystem::is_regular_file(path, ignored))
            faces->files[strike.height] = nameOf(path);
    }
    if (faces->files.empty())
#ifdef _WIN32
        throw FontError("no misc-fixed bitmap fonts in " + folder
                        + " (they are installed with tvk); give a font with --font FILE");
#else
        throw FontError("no misc-fixed bitmap fonts in " + folder
                        + " (Debian's xfonts-base); give a font with --font FILE");
#endif
    return std::unique_ptr<FreeTypeFont>(new FreeTypeFont(std::move(faces)));
}

std::unique_ptr<FreeTypeFont> FreeTypeFont::fromFile(const std::string &path)
{
    auto faces = std::make_unique<Faces>();
    if (const FT_Error error = FT_Init_FreeType(&faces->library))
        throw FontError("Cannot start FreeType: " + reason(error));
    faces->oneFile = true;
    FT_Face face = faces->open(path);
    faces->faces[0] = face;
    if (!FT_IS_SCALABLE(face)) {
        for (int i = 0; i < face->num_fixed_sizes; ++i)
            faces->strikes.push_back(face->available_sizes[i].height);
        std::sort(faces->strikes.begin(), faces->strikes.end());
        if (faces->strikes.empty())
            throw FontError("Cannot open font " + path + ": it has no sizes to draw");
    }
    return std::unique_ptr<FreeTypeFont>(new FreeTypeFont(std::move(faces)));
}

int FreeTypeFont::sizeFor(int wanted)
{
    wanted = std::clamp(wanted, 1, 200);
    std::vector<int> sizes = m_faces->strikes;
    if (!m_faces->oneFile) {
        for (const auto &[height, file] : m_faces->files)
            sizes.push_back(height);
    } else if (sizes.empty()) {
        return wanted; // an outline font draws any size
    }
    int chosen = sizes.front();
    for (const int size : sizes) {
        if (size <= wanted)
            chosen = size;
    }
    return chosen;
}

layout::FontMetrics FreeTypeFont::metrics(int size)
{
    const auto known = m_faces->metrics.find(size);
    if (known != m_faces->metrics.end())
        return known->second;
    FT_Face face = m_faces->face(size);
    layout::FontMetrics metrics;
    metrics.descent = int(-face->size->metrics.descender >> 6);
    // What capitals and digits take above the baseline, which is less than the font's ascent
    // (room for accents): the top of "H".
    if (FT_Load_Char(face, 'H', FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0)
        metrics.ascent = face->glyph->bitmap_top;
    if (metrics.ascent <= 0)
        metrics.ascent = int(face->size->metrics.ascender >> 6);
    metrics.descent = std::max(0, metrics.descent);
    m_faces->metrics[size] = metrics;
    return metrics;
}

std::optional<layout::GlyphImage> FreeTypeFont::glyph(char32_t character, int size)
{
    FT_Face face = m_faces->face(size);
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(character));
    if (index == 0)
        return std::nullopt;
    // One bit a pixel, hinted for it: no grey edges at any size.
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME))
        return std::nullopt;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap &bitmap = slot->bitmap;
    layout::GlyphImage glyph;
    glyph.width = int(bitmap.width);
    glyph.height = int(bitmap.rows);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.advance = int(slot->advance.x >> 6);
    glyph.ink.assign(std::size_t(glyph.width) * std::size_t(glyph.height), 0);
    for (int y = 0; y < glyph.height; ++y) {
        const unsigned char *row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
        for (int x = 0; x < glyph.width; ++x) {
            const bool on = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                ? (row[x / 8] >> (7 - x % 8)) & 1
                : row[x] >= 128;
            glyph.ink[std::size_t(y * glyph.width + x)] = on;
        }
    }
    return trimmed(std::move(glyph));
}

} // namespace typeset
