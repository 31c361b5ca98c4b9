#pragma once

#include "keymap/zonelist.h"
#include "keymap/zones.h"

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Zone files: key maps written as text, one painted rectangle a line, read back by tvk paint.
// A file is UTF-8 (a byte order mark first is skipped) or UTF-16 with a byte order mark, little
// or big endian (what Windows PowerShell writes), which is read as the same text in UTF-8; a
// UTF-32 byte order mark, or a file that looks like UTF-16 without one, is refused. Two forms
// are told apart by their first character other than white space:
//
// - Text: one zone a line, "x y w h KEY [LOCK [TEXT]]", fields apart by spaces or tabs. x, y,
//   w, h are signed 32-bit decimal integers (an optional sign, then digits); KEY is a code 0 to
//   127, written the same way, or an entry's name ("KBD_esc", "KBD_CCI", "None"); LOCK is
//   "locked", 1 or 0 (default: not locked); TEXT, the rest of the line, is the entry text of
//   the code, or "?" for a code without an entry. This is the form tvk zones prints. A KEY of
//   "?" is a zone still to be named, and is refused. "#" starts a comment; blank lines are
//   skipped.
// - JSON ("[" or "{" first): the array tvk zones --json prints, objects with the members x, y,
//   w, h, code (a number or an entry's name), locked (true or false, default false) and text
//   (the entry text, or null for a code without an entry; may be left out), each at most once.
//   It is read as it is parsed, never held as a tree, so memory stays with the zones.
//
// A message names the file and the line, and says what is wrong in this program's words; what
// it shows of the file is escaped (control bytes, bytes that are not UTF-8, characters that
// hide or reorder text) and cut to a short excerpt, numbers as they are written.
namespace keymap {

// A zone file that cannot be read, with the message "FILE:LINE: MESSAGE".
class ZoneFileError : public std::runtime_error
{
public:
    ZoneFileError(const std::string &file, std::size_t line, const std::string &message);
    // A message that names its place itself ("FILE:LINE:COLUMN: ...").
    explicit ZoneFileError(const std::string &message);
};

struct ZoneFile
{
    std::vector<PaintZone> zones;
    // "FILE:LINE: warning: ..." for the first zone of each code without an entry.
    std::vector<std::string> warnings;
    std::set<int> warnedCodes;
};

// Reads the whole content of a zone file; `name` is what messages call it. Throws ZoneFileError
// for the first line (or JSON zone, or syntax error) that is not right.
ZoneFile parseZoneFile(std::string_view content, const std::string &name);
ZoneFile parseZoneFile(const std::vector<std::uint8_t> &content, const std::string &name);

// What a zone file's reader hands on as it reads: each zone in the file's order, and each
// warning as parseZoneFile words it in ZoneFile::warnings.
class ZoneSink
{
public:
    virtual void zone(const PaintZone &zone) = 0;
    virtual void warning(std::string message) = 0;

protected:
    ~ZoneSink() = default;
};

// Reads a zone file as parseZoneFile does, in one pass, handing each zone and warning to `sink`
// as soon as its line (or JSON zone) is read, and keeping none. The same ZoneFileError as
// parseZoneFile's ends it at the first line that is not right, once the zones before that line
// have been handed on: a caller that must write nothing for a bad file waits for the end.
void readZoneFile(std::string_view content, const std::string &name, ZoneSink &sink);

// Writes zone files, the one place their zones are put into words: "x y w h KEY", then " LOCK"
// and " TEXT" where given, as the reader above takes them back. What follows a zone on its line
// (a comment) and lines of their own are the caller's.
class ZoneWriter
{
public:
    void reserve(std::size_t bytes) { m_text.reserve(bytes); }
    // A zone's fields, without the end of its line.
    void zone(long long x, long long y, long long w, long long h, std::string_view key,
              std::string_view lock = {}, std::string_view text = {});
    void append(std::string_view text) { m_text += text; }
    void append(char c) { m_text += c; }
    void number(long long value);
    const std::string &text() const { return m_text; }

private:
    std::string m_text;
};

// A map's zones (coverZones) as a zone file, one "x y w h KEY LOCK  # TEXT" line a zone: KEY is
// the key's name (its code for a code without an entry), LOCK 1 or 0, and the comment the entry
// text, so that naming another key is the one edit a zone needs.
std::string zoneText(const std::vector<Zone> &zones);

// The same as a JSON array of {x, y, w, h, code, locked, text}, text null for a code without an
// entry.
std::string zoneJson(const std::vector<Zone> &zones);

} // namespace keymap
