// FreeType, loaded when tvk layout opens its first font (ondemand.h).
#include "ondemand.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ERRORS_H

namespace {

// The single list behind the table: F is applied to each name, once to declare a member and once
// to fill it. A name added here gets both by itself, but its forwarder in the extern "C" block
// must be written by hand.
#define TVK_FREETYPE_FUNCTIONS(F)                                                                  \
    F(FT_Init_FreeType)                                                                            \
    F(FT_Done_FreeType)                                                                            \
    F(FT_New_Face)                                                                                 \
    F(FT_New_Memory_Face)                                                                          \
    F(FT_Done_Face)                                                                                \
    F(FT_Select_Size)                                                                              \
    F(FT_Set_Pixel_Sizes)                                                                          \
    F(FT_Get_Char_Index)                                                                           \
    F(FT_Load_Char)                                                                                \
    F(FT_Load_Glyph)                                                                               \
    F(FT_Error_String)

struct Functions
{
// The pointer's type is taken from FreeType's own header, so the two cannot drift apart. The :: is
// needed because the member has the same name as the function.
#define TVK_MEMBER(name) decltype(&::name) name;
    TVK_FREETYPE_FUNCTIONS(TVK_MEMBER)
#undef TVK_MEMBER
};

const Functions &freetype()
{
    // A static local is initialised once, on the first call, even with several threads. If the
    // lambda throws, the table stays unset and the next call tries again.
    static const Functions functions = [] {
        // This object ends with the lambda while the addresses live on in the table, so the
        // library has to stay loaded after it.
        platform::Library library(TOVRIK_FREETYPE_SONAME, "Layouts' legend fonts");
        Functions f {};
// For FT_New_Face this becomes f.FT_New_Face = library.function<...>("FT_New_Face").
#define TVK_RESOLVE(name) f.name = library.function<decltype(&::name)>(TVK_ONDEMAND_NAME(name));
        TVK_FREETYPE_FUNCTIONS(TVK_RESOLVE)
#undef TVK_RESOLVE
        return f;
    }();
    return functions;
}

} // namespace

extern "C" {

// Defined with the library's own name and C linkage, so tvk's ordinary calls bind here. The call
// inside goes through the table's pointer and therefore does not recurse. An FT_Error returned is
// FreeType's own; nothing here turns a failure to load into one.
FT_Error FT_Init_FreeType(FT_Library *alibrary)
{
    return freetype().FT_Init_FreeType(alibrary);
}

FT_Error FT_Done_FreeType(FT_Library library)
{
    return freetype().FT_Done_FreeType(library);
}

FT_Error FT_New_Face(FT_Library library, const char *filepathname, FT_Long face_index,
                     FT_Face *aface)
{
    return freetype().FT_New_Face(library, filepathname, face_index, aface);
}

FT_Error FT_New_Memory_Face(FT_Library library, const FT_Byte *file_base, FT_Long file_size,
                            FT_Long face_index, FT_Face *aface)
{
    return freetype().FT_New_Memory_Face(library, file_base, file_size, face_index, aface);
}

// Clean-up goes through the table too, which is already filled by then, since the face came from
// one of the calls above.
FT_Error FT_Done_Face(FT_Face face)
{
    return freetype().FT_Done_Face(face);
}

FT_Error FT_Select_Size(FT_Face face, FT_Int strike_index)
{
    return freetype().FT_Select_Size(face, strike_index);
}

FT_Error FT_Set_Pixel_Sizes(FT_Face face, FT_UInt pixel_width, FT_UInt pixel_height)
{
    return freetype().FT_Set_Pixel_Sizes(face, pixel_width, pixel_height);
}

FT_UInt FT_Get_Char_Index(FT_Face face, FT_ULong charcode)
{
    return freetype().FT_Get_Char_Index(face, charcode);
}

FT_Error FT_Load_Char(FT_Face face, FT_ULong char_code, FT_Int32 load_flags)
{
    return freetype().FT_Load_Char(face, char_code, load_flags);
}

FT_Error FT_Load_Glyph(FT_Face face, FT_UInt glyph_index, FT_Int32 load_flags)
{
    return freetype().FT_Load_Glyph(face, glyph_index, load_flags);
}

const char *FT_Error_String(FT_Error error_code)
{
    return freetype().FT_Error_String(error_code);
}

} // extern "C"
