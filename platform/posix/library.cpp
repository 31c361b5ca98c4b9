// Libraries loaded on demand, through the system's dynamic loader.
#include "platform/library.h"

#include <dlfcn.h>

namespace platform {

void *Library::address(const char *name)
{
    // The first lookup loads the library and later ones reuse the handle; a failed load leaves it
    // null, so the next call tries again.
    if (!m_handle) {
        m_handle = ::dlopen(m_soname, RTLD_NOW | RTLD_LOCAL);
        if (!m_handle)
            fail(::dlerror());
    }
    ::dlerror();
    void *found = ::dlsym(m_handle, name);
    if (!found) {
        // Null here means the symbol was found but its value is null, which is also treated as
        // missing.
        const char *why = ::dlerror();
        fail(why ? why : std::string(name) + " is missing from it");
    }
    return found;
}

void Library::fail(const std::string &why) const
{
    throw LibraryMissing(std::string(m_purpose) + " need " + m_soname + ", which cannot be loaded ("
                         + why + ")");
}

} // namespace platform
