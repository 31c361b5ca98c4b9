#pragma once

#include <stdexcept>
#include <string>

// A shared library loaded while the program runs, the first time one of its functions is asked
// for, rather than by the system's loader at every start: for a library that only some of a
// program's runs need (tvk loads libspng, zlib and FreeType this way, tools/tvk/ondemand/).
// On POSIX systems.
namespace platform {

// A library that cannot be loaded, or that lacks a function asked of it.
class LibraryMissing : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One library, loaded once for the process at the first `address` asked of it.
class Library
{
public:
    // `soname`: the name the system's loader finds it by; `purpose`: what the program needs it
    // for, as a message names it ("PNG pictures").
    Library(const char *soname, const char *purpose)
        : m_soname(soname)
        , m_purpose(purpose)
    { }

    // The address of the library's function `name`. Throws LibraryMissing, "PURPOSE need
    // SONAME, which cannot be loaded (WHY)".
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

} // namespace platform
