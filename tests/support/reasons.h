#pragma once

// The system's words that tvk's messages end with, as the platform layer gives them, for tests
// that hold a whole message.
#include "platform/errors.h"

#include <cerrno>
#include <string>

namespace testsupport {

// "No such file or directory", or what Windows says for a missing file.
inline std::string noSuchFileReason()
{
#ifdef _WIN32
    return platform::windowsErrorText(2); // ERROR_FILE_NOT_FOUND
#else
    return platform::systemErrorText(ENOENT);
#endif
}

// What the system says of a name whose folder is missing.
inline std::string noSuchFolderReason()
{
#ifdef _WIN32
    return platform::windowsErrorText(3); // ERROR_PATH_NOT_FOUND
#else
    return platform::systemErrorText(ENOENT);
#endif
}

} // namespace testsupport
