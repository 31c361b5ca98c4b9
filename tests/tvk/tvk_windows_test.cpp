// tvk.exe as Windows runs it: its manifest, what it writes into a console and into a pipe that
// nobody reads any more, outputs that another program holds open, and names that Windows takes
// for one another.
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The application manifest the program carries, as the loader reads it.
std::string manifestOf(const std::string &program)
{
    const HMODULE module = ::LoadLibraryExW(testsupport::toWide(program).c_str(), nullptr,
                                            LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module)
        return "cannot load " + program;
    std::string text;
    if (const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        const HGLOBAL loaded = ::LoadResource(module, found);
        const auto *bytes = static_cast<const char *>(::LockResource(loaded));
        if (bytes)
            text.assign(bytes, ::SizeofResource(module, found));
    }
    ::FreeLibrary(module);
    return text;
}

TEST(TvkOnWindows, CarriesAManifestForLongPathsAndUtf8)
{
    const std::string manifest = manifestOf(testsupport::builtProgram("tvk"));
    for (const char *wanted :
         {"<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true<",
          "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8<"})
        EXPECT_NE(manifest.find(wanted), std::string::npos) << wanted << " in\n" << manifest;
}

} // namespace
