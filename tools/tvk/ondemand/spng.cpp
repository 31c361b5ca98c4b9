// libspng, loaded at the first PNG picture a command reads (ondemand.h).
#include "ondemand.h"

#include <spng.h>

namespace {

// Each name needs three things to agree: its entry here, the declaration in spng.h and a forwarder
// below. An entry without a declaration does not compile, as the member's type is read from it.
#define TVK_SPNG_FUNCTIONS(F)                                                                      \
    F(spng_ctx_new)                                                                                \
    F(spng_ctx_free)                                                                               \
    F(spng_set_png_buffer)                                                                         \
    F(spng_set_image_limits)                                                                       \
    F(spng_set_chunk_limits)                                                                       \
    F(spng_set_crc_action)                                                                         \
    F(spng_get_ihdr)                                                                               \
    F(spng_get_row_info)                                                                           \
    F(spng_decode_image)                                                                           \
    F(spng_decode_row)                                                                             \
    F(spng_decode_chunks)

// One pointer per listed function. The members carry the functions' own names, so a forwarder
// reads like the call it stands for.
struct Functions
{
#define TVK_MEMBER(name) decltype(&::name) name;
    TVK_SPNG_FUNCTIONS(TVK_MEMBER)
#undef TVK_MEMBER
};

// Every function at once, so that none can be found missing halfway through a picture.
const Functions &spng()
{
    // The table is returned only after the whole list has been resolved, so a forwarder never sees
    // a partly filled one.
    static const Functions functions = [] {
        platform::Library library(TOVRIK_SPNG_SONAME, "PNG pictures");
        // Empty braces set every pointer to null before the lines below fill them in.
        Functions f {};
#define TVK_RESOLVE(name) f.name = library.function<decltype(&::name)>(TVK_ONDEMAND_NAME(name));
        TVK_SPNG_FUNCTIONS(TVK_RESOLVE)
#undef TVK_RESOLVE
        return f;
    }();
    return functions;
}

} // namespace

extern "C" {

// Usually the call that loads the library, since the other functions work on a context made here.
spng_ctx *spng_ctx_new(int flags)
{
    return spng().spng_ctx_new(flags);
}

void spng_ctx_free(spng_ctx *ctx)
{
    spng().spng_ctx_free(ctx);
}

// Only the pointer is handed on; no copy of the bytes is made here, so whatever lifetime libspng
// asks of the buffer falls to the caller.
int spng_set_png_buffer(spng_ctx *ctx, const void *buf, size_t size)
{
    return spng().spng_set_png_buffer(ctx, buf, size);
}

int spng_set_image_limits(spng_ctx *ctx, uint32_t width, uint32_t height)
{
    return spng().spng_set_image_limits(ctx, width, height);
}

int spng_set_chunk_limits(spng_ctx *ctx, size_t chunk_size, size_t cache_size)
{
    return spng().spng_set_chunk_limits(ctx, chunk_size, cache_size);
}

int spng_set_crc_action(spng_ctx *ctx, int critical, int ancillary)
{
    return spng().spng_set_crc_action(ctx, critical, ancillary);
}

int spng_get_ihdr(spng_ctx *ctx, struct spng_ihdr *ihdr)
{
    return spng().spng_get_ihdr(ctx, ihdr);
}

int spng_get_row_info(spng_ctx *ctx, struct spng_row_info *row_info)
{
    return spng().spng_get_row_info(ctx, row_info);
}

int spng_decode_image(spng_ctx *ctx, void *out, size_t len, int fmt, int flags)
{
    return spng().spng_decode_image(ctx, out, len, fmt, flags);
}

// The result code is passed on untouched, including SPNG_EOI, which libspng returns with the last
// row: it is not zero, yet not a failure.
int spng_decode_row(spng_ctx *ctx, void *out, size_t len)
{
    return spng().spng_decode_row(ctx, out, len);
}

int spng_decode_chunks(spng_ctx *ctx)
{
    return spng().spng_decode_chunks(ctx);
}

} // extern "C"
