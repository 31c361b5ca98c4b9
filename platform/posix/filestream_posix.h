#pragma once

// What the pieces of the file streams on POSIX systems share; the writer's contract is in
// platform/filestream.h. The pieces, one a role: reader.cpp; writer.cpp, the safe writer with its
// temporary and rename; writetogether.cpp, several outputs put in place together; identity.cpp,
// the names of the process's own descriptors and relationOf; interruptions.cpp, the signals that
// remove temporaries.
#include "platform/filestream.h"

#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform::posix {

using FileStatus = struct stat;

inline void closeQuietly(int &fd) noexcept
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

struct Entry
{
    std::string folder;
    std::string name;
};

// "a/b/c" is c in a/b; "c" is c in "."; "/c" is c in "/".
inline Entry splitPath(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

// ---- Interruptions (interruptions.cpp) ----

// Installed once, on the first file created, and only where the program left the default:
// a program that handles or ignores these signals itself keeps its choice.
void installInterruptHandlers();

// Holds the interrupt signals back while a temporary comes into being or goes away, so that it
// is never there without being listed.
class SignalsHeld
{
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld &) = delete;
    SignalsHeld &operator=(const SignalsHeld &) = delete;

private:
    sigset_t m_before;
};

// Lists `name` in `folder`, to be removed on an interruption, or with a `target`, to be renamed
// back over it; returns the slot, or -1 when all are taken (the file is then only unprotected
// against interruptions).
int listTemporary(int folder, const std::string &name, const std::string &target = {});

void unlistTemporary(int &slot) noexcept;

// ---- Names of the process's own descriptors (identity.cpp) ----

// The descriptor that `path` stands for: `standard` for "-", the one of a name such as
// "/dev/stdout" (descriptorNamed), or -1 for a name of a file.
int descriptorFor(const std::string &path, int standard);

// ---- Temporaries (writer.cpp) ----

// ".NAME.XXXXXX", with NAME cut (at a character boundary) so that the whole fits the folder's
// name limit.
std::string temporaryName(const std::string &name, long nameMax);

} // namespace platform::posix

namespace platform {

// What a writer writes to and how its file is put in place (writer.cpp); writeFilesTogether
// works on it too.
struct FileWriter::Target
{
    enum class Mode { Stream, InPlace, Replace };

    Mode mode = Mode::Stream;
    int fd = -1; // what the data goes to: the stream, the file itself, or the temporary
    int folder = -1; // Replace: the real file's folder
    std::string name; // Replace: the real file's name in that folder
    std::string temp; // Replace: the temporary's name in that folder
    int tempSlot = -1;
    // A file this writer made through a link that led nowhere is removed again on failure.
    bool created = false;
    int createdSlot = -1;
    // InPlace: the old contents go at the first write, so that a failure before it keeps them.
    bool truncatePending = false;
    std::string path; // the name the user chose, for messages

    ~Target();

    void discard() noexcept;
    // Creates the temporary in `folder`; false with errno set when the folder refuses it.
    bool createTemporary(mode_t mode);
};

} // namespace platform
