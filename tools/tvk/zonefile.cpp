/*
 * Turns the content of a zone file into a list of rectangles to paint, or stops at the first fault
 * with an error naming the file and line. parseZoneFile picks the text or the JSON reader by the
 * first character, and both fill the same ZoneFile in file order. For each zone a reader makes a
 * ZoneChecks with the current line, which tests code and entry text, collects warnings and appends
 * the zone. Appending comes last, so a zone that fails a check never enters the list. Without
 * TOVRIK_TVK_JSON, the JSON reader only refuses the file.
 */
#include "zonefile.h"

#include "keymap/keytable.h"

#if TOVRIK_TVK_JSON
#include <nlohmann/json.hpp>
#endif

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

namespace tvk {

ZoneFileError::ZoneFileError(const std::string &file, std::size_t line, const std::string &message)
    : CommandError(file + ":" + std::to_string(line) + ": " + message)
{ }

namespace {

using keymap::PaintZone;

// The checks a zone of either form goes through, with the place a failure names.
struct ZoneChecks
{
    // `file` and `result` are borrowed, so a ZoneChecks must not outlive the parse that made it.
    // Because `result` is a reference, the const methods can still add zones and warnings to it.
    const std::string &file;
    std::size_t line;
    ZoneFile &result;

    // Callers rely on this not returning: they dereference an optional or iterator right after the
    // failing test, and jsonInt32 ends in a call to it without a return value.
    [[noreturn]] void fail(const std::string &message) const
    {
        throw ZoneFileError(file, line, message);
    }

    // Takes the wide type so that the range is tested before narrowing: 4294967297 cut to 32 bits
    // would be 1 and pass as a valid code.
    void checkCode(long long code) const
    {
        if (code < 0 || code > keymap::MaxCellCode)
            fail("code " + std::to_string(code) + " is outside 0-127");
    }

    // A code without an entry is taken as given (a map file can hold it), with a warning at its
    // first zone in the file.
    void warnIfNoEntry(int code) const
    {
        // insert().second is true only when the code was not in the set, so ten zones with the
        // same unlisted code give one warning, at the line of the first.
        if (!keymap::hasKeyEntry(code) && result.warnedCodes.insert(code).second) {
            result.warnings.push_back(file + ":" + std::to_string(line) + ": warning: code "
                                      + std::to_string(code)
                                      + " has no entry in the key table; the editor never "
                                        "paints it");
        }
    }

    // `text` absent: nothing to check; "?" (null in JSON) stands for a code without an entry.
    void checkText(int code, const std::optional<std::string> &text) const
    {
        if (!text)
            return;
        const bool known = keymap::hasKeyEntry(code);
        if (*text == "?" && !known)
            return;
        // The comparison is exact, so letter case and inner spaces count.
        if (known && *text == keymap::keyEntryText(code))
            return;
        if (!known)
            fail("code " + std::to_string(code)
                 + " has no entry, so its text can only be \"?\", not \"" + *text + "\"");
        fail("\"" + *text + "\" is not the text of code " + std::to_string(code) + ", \""
             + keymap::keyEntryText(code) + "\"");
    }

    void add(PaintZone zone) const { result.zones.push_back(zone); }
};

// A signed 32-bit decimal integer: an optional sign and digits, nothing else.
std::optional<std::int32_t> parseInt32(std::string_view word)
{
    // std::from_chars accepts a minus sign but no plus, so the plus is taken off by hand. The next
    // test then has to refuse "+-5", which would otherwise be read as -5.
    const bool plus = !word.empty() && word.front() == '+';
    if (plus)
        word.remove_prefix(1);
    if (word.empty() || (plus && word.front() == '-'))
        return std::nullopt;
    long long value = 0;
    // The end must be reached, or "12x" would pass as 12. Reading into a wider type leaves the
    // 32-bit limits to the test below: -2147483648 is accepted, 2147483648 is not.
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size())
        return std::nullopt;
    if (value < std::numeric_limits<std::int32_t>::min()
        || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(value);
}

bool isBlank(char c)
{
    // '\r' counts as a blank, so lines ending in CR LF need no other handling. '\n' is absent
    // because parseText has already split the lines.
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// The next word from `rest`, which loses it and the blanks before it.
std::string_view nextWord(std::string_view &rest)
{
    // From "  12 8" this returns "12" and leaves " 8". When only blanks remain it returns an empty
    // word, which callers read as a missing field.
    std::size_t start = 0;
    while (start < rest.size() && isBlank(rest[start]))
        ++start;
    std::size_t end = start;
    while (end < rest.size() && !isBlank(rest[end]))
        ++end;
    const std::string_view word = rest.substr(start, end - start);
    rest.remove_prefix(end);
    return word;
}

std::string_view trimmed(std::string_view text)
{
    // Blanks inside the text stay, so an entry text of several words comes through whole.
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

void parseTextLine(std::string_view line, const ZoneChecks &checks)
{
    static constexpr const char *Fields[] = {"x", "y", "w", "h"};
    PaintZone zone;
    // Must keep the order of Fields: the same index picks where a number is stored and the name
    // used in its error.
    std::int32_t *values[] = {&zone.x, &zone.y, &zone.w, &zone.h};
    std::string_view rest = line;
    for (int i = 0; i < 4; ++i) {
        const std::string_view word = nextWord(rest);
        // `i` is the number of fields read so far, so the line "10 20" is said to end after 2
        // fields.
        if (word.empty())
            checks.fail("a zone is \"x y w h KEY [locked [text]]\"; this line ends after "
                        + std::to_string(i) + (i == 1 ? " field" : " fields"));
        const auto value = parseInt32(word);
        if (!value)
            checks.fail(std::string(Fields[i]) + ": \"" + std::string(word)
                        + "\" is not a signed 32-bit integer");
        *values[i] = *value;
    }

    const std::string_view key = nextWord(rest);
    if (key.empty())
        checks.fail("a zone is \"x y w h KEY [locked [text]]\"; this line has no KEY");
    // A word made only of signs and digits is taken as a code, anything else as a name. A
    // malformed one such as "4-9" therefore fails as a number and is never looked up.
    const bool numeric = key.find_first_not_of("+-0123456789") == std::string_view::npos;
    if (numeric) {
        long long code = 0;
        // Adding the comparison's result, 0 or 1, skips a leading plus, so "+49" reads as 49.
        const auto [end, error]
            = std::from_chars(key.data() + (key.front() == '+'), key.data() + key.size(), code);
        // A number too long even for long long gets the same message as 128 would from checkCode.
        if (error == std::errc::result_out_of_range)
            checks.fail("code " + std::string(key) + " is outside 0-127");
        if (error != std::errc() || end != key.data() + key.size())
            checks.fail("\"" + std::string(key) + "\" is neither a code nor a key name");
        checks.checkCode(code);
        zone.code = int(code);
        checks.warnIfNoEntry(zone.code);
    } else {
        // A found name needs no checkCode or entry warning; only codes given as numbers go through
        // those.
        const auto code = keymap::keyCodeByName(key);
        if (!code)
            checks.fail("unknown key name \"" + std::string(key) + "\"");
        zone.code = *code;
    }

    // The flag is optional, but it must be there when a text follows: the word after KEY is always
    // read as the flag, so a text in its place fails here.
    const std::string_view lock = nextWord(rest);
    if (lock == "locked" || lock == "1")
        zone.locked = true;
    else if (!lock.empty() && lock != "0")
        checks.fail("\"" + std::string(lock) + "\" is not a lock flag (locked, 1 or 0)");

    const std::string_view text = trimmed(rest);
    if (!text.empty())
        checks.checkText(zone.code, std::string(text));
    checks.add(zone);
}

void parseText(std::string_view content, const std::string &name, ZoneFile &result)
{
    std::size_t lineNumber = 0;
    while (!content.empty()) {
        // Blank and comment lines are counted too, so the number in a message is the one an editor
        // shows.
        ++lineNumber;
        const auto newline = content.find('\n');
        std::string_view line = content.substr(0, newline);
        // A last line without a newline takes all that is left, which ends the loop.
        content.remove_prefix(newline == std::string_view::npos ? content.size() : newline + 1);
        // Entry texts hold no "#", so a comment can follow a zone on its line.
        line = line.substr(0, line.find('#'));
        if (trimmed(line).empty())
            continue;
        parseTextLine(line, ZoneChecks {name, lineNumber, result});
    }
}

#if TOVRIK_TVK_JSON
// Where each element of the top-level array of a valid JSON text starts. The text has been
// parsed already, so strings, nesting and separators are all well formed here.
std::vector<std::size_t> elementStarts(std::string_view content)
{
    std::vector<std::size_t> starts;
    int depth = 0;
    // `expectElement` is set by the outer "[" and by each comma directly inside it, and cleared by
    // the next character that is not white space. For `[1, {"x":2}]` the starts are 1 and 4.
    bool inString = false, escaped = false, expectElement = false;
    for (std::size_t i = 0; i < content.size(); ++i) {
        const char c = content[i];
        // Brackets and commas inside strings must not change the depth, and a quote after a
        // backslash does not end the string.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        // Comes before the depth changes below: an element that opens with a bracket is still at
        // depth 1 here. The test for "]" keeps an empty array from yielding a start.
        if (depth == 1 && expectElement && c != ']') {
            starts.push_back(i);
            expectElement = false;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth == 1)
                expectElement = true;
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == ',' && depth == 1) {
            expectElement = true;
        }
    }
    return starts;
}

std::size_t lineAt(std::string_view content, std::size_t offset)
{
    // Keeps the iterator below within the text, also for an offset of npos. A newline at the
    // offset itself is not counted, so it belongs to the line it ends.
    offset = std::min(offset, content.size());
    return 1
        + std::size_t(std::count(content.begin(), content.begin() + std::ptrdiff_t(offset), '\n'));
}

using Json = nlohmann::json;

// Appends the compact JSON text of `value` to `text` until `text` is longer than `limit`.
// Written out here rather than by dump(), which would go through all of a value, however long,
// and recurse once a level, however deep: each level adds a character, so this one stops
// within `limit` levels.
void appendShort(const Json &value, std::string &text, std::size_t limit)
{
    const bool array = value.is_array();
    if (!array && !value.is_object()) {
        // A string is written whole even when it passes the limit; shown() does the final cut.
        text += value.dump();
        return;
    }
    text += array ? '[' : '{';
    bool first = true;
    for (const auto &[key, item] : value.items()) {
        // Stopping here leaves brackets unclosed, which does not show: the text is already over
        // the limit, and shown() replaces its tail with dots.
        if (text.size() > limit)
            return;
        if (!first)
            text += ',';
        first = false;
        // For an array, items() gives the index as the key, so it is left out. Object keys go
        // through dump() for their quotes and escapes.
        if (!array)
            text += Json(key).dump() + ':';
        appendShort(item, text, limit);
    }
    text += array ? ']' : '}';
}

std::string shown(const Json &value)
{
    constexpr std::size_t Limit = 40;
    std::string text;
    appendShort(value, text, Limit);
    // 40 characters are kept as they are; from 41 on, the first 37 and three dots make 40 again.
    if (text.size() > Limit)
        text = text.substr(0, Limit - 3) + "...";
    return text;
}

std::int32_t jsonInt32(const Json &zone, const char *member, const ZoneChecks &checks)
{
    const auto found = zone.find(member);
    if (found == zone.end())
        checks.fail(std::string("the zone has no \"") + member + "\"");
    const Json &value = *found;
    // Tested first because is_number_integer() is true for unsigned values as well. Read as a
    // signed 64-bit number, 18446744073709551615 would become -1 and pass the range test.
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int32_t>::max()))
            return std::int32_t(value.get<std::uint64_t>());
    } else if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v >= std::numeric_limits<std::int32_t>::min()
            && v <= std::numeric_limits<std::int32_t>::max())
            return std::int32_t(v);
    }
    // Reached by integers out of range and by every other type, including a number written as 1.0,
    // which the library holds as floating point.
    checks.fail(std::string("\"") + member + "\": " + shown(value)
                + " is not a signed 32-bit integer");
}

void parseJsonZone(const Json &element, const ZoneChecks &checks)
{
    if (!element.is_object())
        checks.fail("a zone is an object {\"x\", \"y\", \"w\", \"h\", \"code\", \"locked\", "
                    "\"text\"}, not "
                    + shown(element));
    // Other members are refused, so a misspelt "lock" is an error and not a zone quietly left
    // unlocked.
    static constexpr const char *Members[] = {"x", "y", "w", "h", "code", "locked", "text"};
    for (const auto &[key, value] : element.items()) {
        if (std::find(std::begin(Members), std::end(Members), key) == std::end(Members))
            checks.fail("unknown member \"" + key + "\"");
    }

    PaintZone zone;
    // The members are read in this order whatever their order in the file, so with both "x" and
    // "y" bad, "x" is the one reported.
    zone.x = jsonInt32(element, "x", checks);
    zone.y = jsonInt32(element, "y", checks);
    zone.w = jsonInt32(element, "w", checks);
    zone.h = jsonInt32(element, "h", checks);

    const auto code = element.find("code");
    if (code == element.end())
        checks.fail("the zone has no \"code\"");
    // A string goes to the name lookup and is not parsed as a number, so a numeric code has to be
    // written without quotes.
    if (code->is_string()) {
        const auto byName = keymap::keyCodeByName(code->get<std::string>());
        if (!byName)
            checks.fail("unknown key name " + shown(*code));
        zone.code = *byName;
    } else if (code->is_number_integer()) {
        // Large unsigned values are stopped before the signed read below, where
        // 18446744073709551615 would turn into -1 and the message would show the wrong number.
        // Negative codes are left to checkCode.
        if (code->is_number_unsigned() && code->get<std::uint64_t>() > 127)
            checks.fail("code " + code->dump() + " is outside 0-127");
        checks.checkCode(code->get<std::int64_t>());
        zone.code = code->get<int>();
        checks.warnIfNoEntry(zone.code);
    } else {
        checks.fail("\"code\": " + shown(*code) + " is neither a code nor a key name");
    }

    const auto locked = element.find("locked");
    if (locked != element.end()) {
        // Stricter than the text form: the number 1 and the string "locked" are not taken here.
        if (!locked->is_boolean())
            checks.fail("\"locked\": " + shown(*locked) + " is not true or false");
        zone.locked = locked->get<bool>();
    }

    const auto text = element.find("text");
    if (text != element.end()) {
        // null becomes "?", so both forms share one rule: it fits only a code without an entry. A
        // missing "text" skips the check.
        if (text->is_null())
            checks.checkText(zone.code, std::string("?"));
        else if (text->is_string())
            checks.checkText(zone.code, text->get<std::string>());
        else
            checks.fail("\"text\": " + shown(*text) + " is not a text or null");
    }
    checks.add(zone);
}

void parseJson(std::string_view content, const std::string &name, ZoneFile &result)
{
    Json root;
    try {
        root = Json::parse(content.begin(), content.end());
    } catch (const Json::parse_error &error) {
        // The library counts from 1 and points just past the offending character.
        const std::size_t offset = error.byte > 0 ? error.byte - 1 : 0;
        const std::size_t line = lineAt(content, offset);
        // On the first line find_last_of gives npos, and adding 1 wraps it to 0, the start of the
        // text. With a newline at offset 1 and the fault at offset 4, the line starts at 2 and the
        // column is 3.
        const std::size_t lineStart
            = offset == 0 ? 0 : content.substr(0, offset).find_last_of('\n') + 1;
        std::string message = error.what();
        // The library's message opens with its own line and column. That part is cut off, since
        // both are given here; if the wording does not match, the message is kept whole.
        const auto column = message.find(", column ");
        const auto detail = column == std::string::npos ? column : message.find(": ", column);
        if (detail != std::string::npos)
            message = message.substr(detail + 2);
        throw ZoneFileError(name, line,
                            "bad JSON at column " + std::to_string(offset - lineStart + 1) + ": "
                                + message);
    }
    // Reached by a file that is one object, as parseZoneFile sends a leading "{" here too.
    if (!root.is_array()) {
        const auto first = content.find_first_not_of(" \t\r\n");
        throw ZoneFileError(name, lineAt(content, first), "a JSON zone file is an array of zones");
    }
    // The elements start in order, so their lines are counted on from one to the next.
    const std::vector<std::size_t> starts = elementStarts(content);
    std::size_t line = 1, counted = 0;
    for (std::size_t i = 0; i < root.size(); ++i) {
        // max() keeps the start from falling behind `counted`, which would turn the range below
        // around. The line is where the element begins, so a fault further down in a zone spread
        // over several lines is reported at its first.
        const std::size_t start = std::max(counted, i < starts.size() ? starts[i] : counted);
        line += std::size_t(std::count(content.begin() + std::ptrdiff_t(counted),
                                       content.begin() + std::ptrdiff_t(start), '\n'));
        counted = start;
        parseJsonZone(root[i], ZoneChecks {name, line, result});
    }
}

#else

// Has the signature of the full reader, so parseZoneFile calls either one without a condition of
// its own.
void parseJson(std::string_view, const std::string &name, ZoneFile &)
{
    throw ZoneFileError(name, 1, "this tvk is built without JSON zone files; give the text form");
}

#endif

} // namespace

ZoneFile parseZoneFile(std::string_view content, const std::string &name)
{
    ZoneFile result;
    // Editors on Windows may start a UTF-8 text with a byte order mark; it is no part of the
    // zones, and either form is read from after it.
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    // The mark holds no newline, so line numbers stay true. Left in place, it would hide a leading
    // "[" from the test below.
    if (content.substr(0, ByteOrderMark.size()) == ByteOrderMark)
        content.remove_prefix(ByteOrderMark.size());
    const auto first = content.find_first_not_of(" \t\r\n\f\v");
    // An empty or blank file goes to the text reader and gives no zones and no error. No valid
    // text zone starts with a bracket or brace, as its first field is a number.
    if (first != std::string_view::npos && (content[first] == '[' || content[first] == '{'))
        parseJson(content, name, result);
    else
        parseText(content, name, result);
    return result;
}

} // namespace tvk
