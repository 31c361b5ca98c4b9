#pragma once

#include "cli.h"

#include "keymap/zonelist.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

// Zone files: key maps written as text, one painted rectangle a line, read back by tvk paint.
// Two forms are told apart by their first character other than white space (after a UTF-8 byte
// order mark, which is skipped):
//
// - Text: one zone a line, "x y w h KEY [LOCK [TEXT]]", fields apart by spaces or tabs. x, y,
//   w, h are signed 32-bit decimal integers; KEY is a code 0 to 127 or an entry's name
//   ("KBD_esc", "KBD_CCI", "None"); LOCK is "locked", 1 or 0 (default: not locked); TEXT, the
//   rest of the line, is the entry text of the code, or "?" for a code without an entry. This
//   is the form tvk zones prints. "#" starts a comment; blank lines are skipped.
// - JSON ("[" or "{" first): the array tvk zones --json prints, objects with the members x, y,
//   w, h, code (a number or an entry's name), locked (true or false, default false) and text
//   (the entry text, or null for a code without an entry; may be left out).
namespace tvk {

// A zone file that cannot be read, with the message "FILE:LINE: MESSAGE".
class ZoneFileError : public CommandError
{
public:
    ZoneFileError(const std::string &file, std::size_t line, const std::string &message);
};

struct ZoneFile
{
    std::vector<keymap::PaintZone> zones;
    // "FILE:LINE: warning: ..." for the first zone of each code without an entry.
    std::vector<std::string> warnings;
    std::set<int> warnedCodes;
};

// Reads the whole content of a zone file; `name` is what messages call it. Throws ZoneFileError
// for the first line (or JSON element) that is not a zone.
ZoneFile parseZoneFile(std::string_view content, const std::string &name);

} // namespace tvk
