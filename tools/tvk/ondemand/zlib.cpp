// zlib, loaded at the first PNG picture a command writes or the first gzip-packed font it reads
// (ondemand.h). The PNG reader's inflating is libspng's, which brings zlib along itself.
#include "ondemand.h"

#include <zlib.h>

namespace {

// Names here may themselves be macros. Where zlib.h defines gzopen as gzopen64, the entry, the
// member and the forwarder all become gzopen64 alike, and still match.
#define TVK_ZLIB_FUNCTIONS(F)                                                                      \
    F(crc32)                                                                                       \
    F(compressBound)                                                                               \
    F(compress2)                                                                                   \
    F(gzopen)                                                                                      \
    F(gzread)                                                                                      \
    F(gzclose)

struct Functions
{
#define TVK_MEMBER(name) decltype(&::name) name;
    TVK_ZLIB_FUNCTIONS(TVK_MEMBER)
#undef TVK_MEMBER
};

const Functions &zlib()
{
    // Filled on the first call of any function below, so writing a PNG also resolves the gz
    // functions, and reading a packed font the compressing ones.
    static const Functions functions = [] {
        platform::Library library(TOVRIK_ZLIB_SONAME, "PNG pictures and packed fonts");
        Functions f {};
// The name goes through TVK_ONDEMAND_NAME rather than a bare #name, which would quote it before
// expansion and ask for "gzopen" where the header means "gzopen64".
#define TVK_RESOLVE(name) f.name = library.function<decltype(&::name)>(TVK_ONDEMAND_NAME(name));
        TVK_ZLIB_FUNCTIONS(TVK_RESOLVE)
#undef TVK_RESOLVE
        return f;
    }();
    return functions;
}

} // namespace

extern "C" {

uLong crc32(uLong crc, const Bytef *buf, uInt len)
{
    return zlib().crc32(crc, buf, len);
}

uLong compressBound(uLong sourceLen)
{
    return zlib().compressBound(sourceLen);
}

// destLen carries the room in dest on the way in and the compressed size on the way out; as a
// pointer, it needs no copying back here.
int compress2(Bytef *dest, uLongf *destLen, const Bytef *source, uLong sourceLen, int level)
{
    return zlib().compress2(dest, destLen, source, sourceLen, level);
}

gzFile gzopen(const char *path, const char *mode)
{
    return zlib().gzopen(path, mode);
}

int gzread(gzFile file, voidp buf, unsigned len)
{
    return zlib().gzread(file, buf, len);
}

int gzclose(gzFile file)
{
    return zlib().gzclose(file);
}

} // extern "C"
