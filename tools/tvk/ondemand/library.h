#pragma once

#include <stdexcept>
#include <string>

// Libraries that tvk loads the first time a command needs them rather than at every start:
// libspng for a PNG picture read, zlib for one written and for the gzip-packed fonts, FreeType
// for tvk layout's legends. Most runs (build, extract, paint, check...) touch none of them, and
// loading them costs more than all of such a command's own work.
//
// tvk's own code calls these libraries as it would call them linked. The files beside this one
// define the functions it calls, each forwarding to the library's own, which the first call of
// any of them loads (the program itself links none of the three; tests/tvk/libraries.sh checks
// which a command loads). A function that tvk comes to call and that is missing from them makes
// the linker bring the whole library back in: add it to its file.
namespace tvk::ondemand {

// A library that cannot be loaded, or that lacks a function tvk calls.
class LibraryMissing : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One library, loaded once for the process at the first `function` asked of it.
class Library
{
public:
    // `soname`: the name the system's loader finds it by; `purpose`: what tvk needs it for, as
    // a message names it ("PNG pictures").
    Library(const char *soname, const char *purpose)
        : m_soname(soname)
        , m_purpose(purpose)
    { }

    // The address of the library's function `name`. Throws LibraryMissing.
    void *address(const char *name);

    // The same as a pointer to a function of type F (the type of &name in the library's
    // header).
    template<typename F> F function(const char *name) { return reinterpret_cast<F>(address(name)); }

private:
    [[noreturn]] void fail(const std::string &why) const;

    const char *m_soname;
    const char *m_purpose;
    void *m_handle = nullptr;
};

} // namespace tvk::ondemand

// The two steps that turn a macro's expansion (zlib's gzopen is gzopen64 on some systems) into
// the name the library exports.
#define TVK_ONDEMAND_NAME(name) TVK_ONDEMAND_QUOTE(name)
#define TVK_ONDEMAND_QUOTE(name) #name
