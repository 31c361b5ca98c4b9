#pragma once

// Libraries that tvk loads the first time a command needs them rather than at every start:
// libspng for a PNG picture read, zlib for one written and for the gzip-packed fonts, FreeType
// for tvk layout's legends. Most runs (build, extract, paint, check...) touch none of them, and
// loading them costs more than all of such a command's own work.
//
// tvk's own code calls these libraries as it would call them linked. The files beside this one
// define the functions it calls, each forwarding to the library's own through a
// platform::Library (platform/library.h), which the first call of any of them loads; the program
// itself links none of the three (tests/tvk/libraries.sh checks which a command loads). A
// function that tvk comes to call and that is missing from them makes the linker bring the whole
// library back in: add it to its file.
#include "platform/library.h"

// The two steps that turn a macro's expansion (zlib's gzopen is gzopen64 on some systems) into
// the name the library exports.
#define TVK_ONDEMAND_NAME(name) TVK_ONDEMAND_QUOTE(name)
#define TVK_ONDEMAND_QUOTE(name) #name
