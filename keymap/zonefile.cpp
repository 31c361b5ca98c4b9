#include "keymap/zonefile.h"

#include "keymap/keytable.h"
#include "platform/escape.h"
#include "platform/textplace.h"
#include "platform/utf8.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

namespace keymap {

ZoneFileError::ZoneFileError(const std::string &file, std::size_t line, const std::string &message)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + message)
{ }

ZoneFileError::ZoneFileError(const std::string &message)
    : std::runtime_error(message)
{ }

namespace {

// ---- Bytes from the file shown in a message ----

// The most characters of the file a message shows of one thing.
constexpr std::size_t ExcerptLimit = 40;

constexpr const char *SaveAsUtf8 = "save the file as UTF-8 or UTF-16";

// `bytes` as a message shows them (platform::excerpt), within ExcerptLimit characters.
std::string excerpt(std::string_view bytes, bool quoted = false, bool more = false)
{
    return platform::excerpt(bytes, ExcerptLimit, quoted, more);
}

std::string inQuotes(std::string_view bytes)
{
    return "\"" + excerpt(bytes, true) + "\"";
}

// ---- The checks of a zone ----

// Where the zones and warnings of a file being read go, and the codes warned about so far.
struct Reading
{
    ZoneSink &sink;
    std::set<int> &warnedCodes;
};

// The checks a zone of either form goes through, with the place a failure names.
struct ZoneChecks
{
    const std::string &file;
    std::size_t line;
    Reading &result;

    [[noreturn]] void fail(const std::string &message) const
    {
        throw ZoneFileError(file, line, message);
    }

    // `written`: the code as the file gives it.
    void checkCode(long long code, std::string_view written) const
    {
        if (code < 0 || code > MaxCellCode)
            fail("code " + excerpt(written) + " is outside 0-127");
    }

    // A key name, or "?", the key of a zone still to be named.
    int codeByName(std::string_view name) const
    {
        if (name == "?")
            fail("this zone has no key yet; put a key name in place of ?");
        const auto code = keyCodeByName(name);
        if (!code && !platform::isUtf8(name))
            fail(inQuotes(name) + " is not UTF-8 text; " + SaveAsUtf8);
        if (!code) {
            std::string message = "unknown key name " + inQuotes(name);
            const std::vector<std::string> near = nearestKeyNames(name);
            for (std::size_t i = 0; i < near.size(); ++i)
                message += (i == 0                     ? "; did you mean "
                                : i + 1 == near.size() ? " or "
                                                       : ", ")
                    + near[i];
            fail(message + (near.empty() ? "" : "?"));
        }
        return *code;
    }

    // A code without an entry is taken as given (a map file can hold it), with a warning at its
    // first zone in the file.
    void warnIfNoEntry(int code) const
    {
        if (!hasKeyEntry(code) && result.warnedCodes.insert(code).second) {
            result.sink.warning(file + ":" + std::to_string(line) + ": warning: code "
                                + std::to_string(code)
                                + " has no entry in the key table; the editor never paints it");
        }
    }

    // "?" (null in JSON) stands for a code without an entry.
    void checkText(int code, std::string_view text) const
    {
        const bool known = hasKeyEntry(code);
        if (text == "?" && !known)
            return;
        if (known && text == keyEntryText(code))
            return;
        if (!platform::isUtf8(text))
            fail(inQuotes(text) + " is not UTF-8 text; " + SaveAsUtf8);
        if (!known)
            fail("code " + std::to_string(code)
                 + " has no entry, so its text can only be \"?\", not " + inQuotes(text));
        fail(inQuotes(text) + " is not the text of code " + std::to_string(code) + ", \""
             + keyEntryText(code) + "\"");
    }

    void add(const PaintZone &zone) const { result.sink.zone(zone); }
};

// ---- The text form ----

// A decimal integer as both forms write one: an optional sign and one digit or more. Read in
// one pass; `value` gets its value, or std::nullopt when it does not fit a long long.
bool isDecimal(std::string_view word, std::optional<long long> &value)
{
    const char *p = word.data();
    const char *const end = p + word.size();
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    if (p == end)
        return false;
    // The magnitude, held at Beyond once it passes what a long long of either sign can take.
    constexpr std::uint64_t Beyond = std::uint64_t(std::numeric_limits<long long>::max()) + 2;
    std::uint64_t magnitude = 0;
    for (; p < end; ++p) {
        const unsigned digit = unsigned(static_cast<unsigned char>(*p)) - '0';
        if (digit > 9)
            return false;
        magnitude = magnitude <= (Beyond - digit) / 10 ? magnitude * 10 + digit : Beyond;
    }
    const std::uint64_t limit = std::uint64_t(std::numeric_limits<long long>::max()) + negative;
    if (magnitude > limit)
        value = std::nullopt;
    else
        value
            = negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
    return true;
}

std::optional<std::int32_t> parseInt32(std::string_view word)
{
    std::optional<long long> value;
    if (!isDecimal(word, value) || !value || *value < std::numeric_limits<std::int32_t>::min()
        || *value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(*value);
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// The next word from `rest`, which loses it and the blanks before it.
std::string_view nextWord(std::string_view &rest)
{
    const char *p = rest.data();
    const char *const end = p + rest.size();
    while (p < end && isBlank(*p))
        ++p;
    const char *const start = p;
    while (p < end && !isBlank(*p))
        ++p;
    rest = std::string_view(p, std::size_t(end - p));
    return std::string_view(start, std::size_t(p - start));
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The line as tvk zones and scripts write most of them, "x y w h CODE [0|1]" in numbers alone,
// read in one scan; false for anything else (names, texts, "locked", a number out of range,
// whatever is wrong), which the full reading below takes, and words. What it reads it reads as
// that does.
bool parseNumericLine(std::string_view line, PaintZone &zone)
{
    const char *p = line.data();
    const char *const end = p + line.size();
    std::int64_t values[5];
    for (std::int64_t &value : values) {
        while (p < end && isBlank(*p))
            ++p;
        const bool negative = p < end && *p == '-';
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        const char *const digits = p;
        std::uint64_t magnitude = 0; // wraps past 19 digits, which are refused below
        for (unsigned digit;
             p < end && (digit = unsigned(static_cast<unsigned char>(*p)) - '0') <= 9; ++p)
            magnitude = magnitude * 10 + digit;
        if (p == digits || p - digits > 11 || (p < end && !isBlank(*p)))
            return false; // no digits, more than eleven, or more than digits
        value = negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
    }
    for (int i = 0; i < 4; ++i) {
        if (values[i] < std::numeric_limits<std::int32_t>::min()
            || values[i] > std::numeric_limits<std::int32_t>::max())
            return false;
    }
    if (values[4] < 0 || values[4] > MaxCellCode)
        return false;
    while (p < end && isBlank(*p))
        ++p;
    bool locked = false;
    if (p < end && (*p == '0' || *p == '1')) {
        locked = *p++ == '1';
        if (p < end && !isBlank(*p))
            return false;
        while (p < end && isBlank(*p))
            ++p;
    }
    if (p != end)
        return false;
    zone = PaintZone {std::int32_t(values[0]), std::int32_t(values[1]), std::int32_t(values[2]),
                      std::int32_t(values[3]), int(values[4]),          locked};
    return true;
}

// One line without its comment; a blank one holds no zone.
void parseTextLine(std::string_view line, const ZoneChecks &checks)
{
    static constexpr const char *Fields[] = {"x", "y", "w", "h"};
    PaintZone zone;
    std::int32_t *values[] = {&zone.x, &zone.y, &zone.w, &zone.h};
    std::string_view rest = line;
    for (int i = 0; i < 4; ++i) {
        const std::string_view word = nextWord(rest);
        if (word.empty() && i == 0)
            return;
        if (word.empty())
            checks.fail("a zone is \"x y w h KEY [locked [text]]\"; this line ends after "
                        + std::to_string(i) + (i == 1 ? " field" : " fields"));
        const auto value = parseInt32(word);
        if (!value)
            checks.fail(std::string(Fields[i]) + ": " + inQuotes(word)
                        + " is not a signed 32-bit integer");
        *values[i] = *value;
    }

    const std::string_view key = nextWord(rest);
    if (key.empty())
        checks.fail("a zone is \"x y w h KEY [locked [text]]\"; this line has no KEY");
    std::optional<long long> code;
    if (isDecimal(key, code)) {
        checks.checkCode(code.value_or(-1), key);
        zone.code = int(*code);
        checks.warnIfNoEntry(zone.code);
    } else if (key.find_first_not_of("+-0123456789") == std::string_view::npos) {
        checks.fail(inQuotes(key) + " is neither a code nor a key name");
    } else {
        zone.code = checks.codeByName(key);
    }

    const std::string_view lock = nextWord(rest);
    if (lock == "locked" || lock == "1")
        zone.locked = true;
    else if (!lock.empty() && lock != "0")
        checks.fail(inQuotes(lock) + " is not a lock flag (locked, 1 or 0)");

    const std::string_view text = trimmed(rest);
    if (!text.empty())
        checks.checkText(zone.code, text);
    checks.add(zone);
}

// Line by line, each zone handed on as soon as its line is read.
void parseText(std::string_view content, const std::string &name, Reading &result)
{
    const char *p = content.data();
    const char *const end = p + content.size();
    std::size_t lineNumber = 0;
    while (p < end) {
        ++lineNumber;
        const auto *newline = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p)));
        const char *const lineEnd = newline ? newline : end;
        // Entry texts hold no "#", so a comment can follow a zone on its line.
        const auto *hash = static_cast<const char *>(std::memchr(p, '#', std::size_t(lineEnd - p)));
        const std::string_view line(p, std::size_t((hash ? hash : lineEnd) - p));
        p = newline ? newline + 1 : end;
        if (PaintZone zone; parseNumericLine(line, zone)) {
            if (!hasKeyEntry(zone.code))
                ZoneChecks {name, lineNumber, result}.warnIfNoEntry(zone.code);
            result.sink.zone(zone);
            continue;
        }
        parseTextLine(line, ZoneChecks {name, lineNumber, result});
    }
}

// ---- The JSON form ----

using Json = nlohmann::json;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Where a JSON number starting at text[i] ends, or npos if what is there is not one.
std::size_t jsonNumberEnd(std::string_view text, std::size_t i)
{
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        return i > start;
    };
    if (i < text.size() && text[i] == '-')
        ++i;
    if (i < text.size() && text[i] == '0')
        ++i;
    else if (!digits())
        return std::string_view::npos;
    if (i < text.size() && text[i] == '.' && (++i, !digits()))
        return std::string_view::npos;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!digits())
            return std::string_view::npos;
    }
    return i;
}

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool endsJsonWord(char c)
{
    return isJsonSpace(c) || c == ',' || c == ':' || c == '[' || c == ']' || c == '{' || c == '}'
        || c == '"';
}

// Reads the zones from the library's parse events as they come, so that memory stays with the
// zones read and no tree of an arbitrary file is built. The library reports values, not where
// they are: the reader follows the text itself, token by token, so that it knows the line of
// each zone, can show a value as it is written, and can say in its own words what is wrong at
// a syntax error.
class JsonZoneReader final : public nlohmann::json_sax<Json>
{
public:
    JsonZoneReader(std::string_view text, const std::string &name, Reading &result)
        : m_text(text)
        , m_name(name)
        , m_result(result)
    { }

    bool null() override { return scalar(Scalar::Null, 4); }
    bool boolean(bool value) override
    {
        m_bool = value;
        return scalar(Scalar::Boolean, value ? 4 : 5);
    }
    bool number_integer(number_integer_t value) override
    {
        m_integer = value;
        return scalar(Scalar::Integer, 0);
    }
    bool number_unsigned(number_unsigned_t value) override
    {
        m_integer = value > std::uint64_t(std::numeric_limits<std::int64_t>::max())
            ? std::numeric_limits<std::int64_t>::max()
            : std::int64_t(value);
        return scalar(Scalar::Integer, 0);
    }
    bool number_float(number_float_t, const string_t &) override
    {
        return scalar(Scalar::Float, 0);
    }
    bool string(string_t &value) override
    {
        m_string = &value;
        return scalar(Scalar::String, 0);
    }
    bool binary(binary_t &) override { return true; } // not in JSON text

    bool start_object(std::size_t) override { return open('{'); }
    bool start_array(std::size_t) override { return open('['); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t &name) override
    {
        const std::size_t start = tokenStart();
        m_end = stringEnd(start);
        m_expect = Expect::Colon;
        if (m_skip.active) {
            skipped();
            return true;
        }
        const auto found = std::find(std::begin(Members), std::end(Members), name);
        if (found == std::end(Members))
            zoneChecks().fail("unknown member " + inQuotes(name));
        m_member = int(found - std::begin(Members));
        if (m_zone.given & (1u << m_member))
            zoneChecks().fail(inQuotes(name) + " given twice");
        m_zone.given |= 1u << m_member;
        return true;
    }

    bool parse_error(std::size_t, const std::string &,
                     const nlohmann::detail::exception &error) override
    {
        // A number too large for a double: the library reports it, though it is well formed.
        // It is refused wherever it stands; inside a skipped value, with the start of that.
        if (error.id == 406) {
            scalar(Scalar::TooLarge, 0);
            failSkipped(true);
        }
        syntaxError();
    }

private:
    static constexpr std::string_view Members[] = {"x", "y", "w", "h", "code", "locked", "text"};
    enum Member { X, Y, W, H, Code, Locked, Text };
    enum class Scalar { Null, Boolean, Integer, Float, TooLarge, String };
    // What may come next, as the events so far leave the grammar.
    enum class Expect { Value, ValueOrEnd, CommaOrEnd, Key, KeyOrEnd, Colon, Nothing };

    // A value of the wrong kind that is an array or an object: followed until it closes or
    // until enough of it is seen to show, then refused with the start of it as written.
    struct Skip
    {
        bool active = false;
        std::size_t start = 0, depth = 0;
        std::string before, after;
    };

    struct Zone
    {
        std::size_t line = 0;
        unsigned given = 0;
        std::int32_t values[4] = {};
        int code = 0;
        bool locked = false;
        std::string text;
    };

    ZoneChecks zoneChecks() const { return ZoneChecks {m_name, m_zone.line, m_result}; }
    ZoneChecks hereChecks() const { return ZoneChecks {m_name, m_line, m_result}; }

    // Moves over white space from `i`, counting the lines.
    void skipSpace(std::size_t &i)
    {
        for (; i < m_text.size() && isJsonSpace(m_text[i]); ++i) {
            if (m_text[i] == '\n') {
                ++m_line;
                m_lineStart = i + 1;
            }
        }
    }

    // Where the token of the event at hand starts: after the last one's end, white space and the
    // comma or colon the library takes without an event.
    std::size_t tokenStart()
    {
        std::size_t i = m_end;
        skipSpace(i);
        if (i < m_text.size() && (m_text[i] == ',' || m_text[i] == ':')) {
            ++i;
            skipSpace(i);
        }
        return i;
    }

    // The end of the well-formed string starting at text[start].
    std::size_t stringEnd(std::size_t start) const
    {
        std::size_t i = start + 1;
        while (m_text[i] != '"')
            i += m_text[i] == '\\' ? 2 : 1;
        return i + 1;
    }

    void afterValue() { m_expect = m_stack.empty() ? Expect::Nothing : Expect::CommaOrEnd; }

    std::string_view written(std::size_t start) const
    {
        return m_text.substr(start, m_end - start);
    }

    // The value at hand, at `depth`, is not what its place takes: the message is `before` and
    // `after` around the value as written.
    void setWrongValueMessage(std::size_t depth, std::string &before, std::string &after) const
    {
        static constexpr const char *What[] = {" is not a signed 32-bit integer",
                                               " is not a signed 32-bit integer",
                                               " is not a signed 32-bit integer",
                                               " is not a signed 32-bit integer",
                                               " is neither a code nor a key name",
                                               " is not true or false",
                                               " is not a text or null"};
        if (depth == 1) {
            before = "a zone is an object {\"x\", \"y\", \"w\", \"h\", \"code\", \"locked\", "
                     "\"text\"}, not ";
            after.clear();
        } else {
            before = "\"" + std::string(Members[m_member]) + "\": ";
            after = What[m_member];
        }
    }

    [[noreturn]] void failWrongValue(std::string_view shown, bool more) const
    {
        std::string before, after;
        setWrongValueMessage(m_stack.size(), before, after);
        zoneChecks().fail(before + excerpt(shown, false, more) + after);
    }

    // Refuses the skipped value once it has closed or once more of it is seen than is shown.
    void skipped() const
    {
        const bool closed = m_stack.size() == m_skip.depth;
        if (closed || m_end - m_skip.start > ExcerptLimit)
            failSkipped(!closed);
    }

    [[noreturn]] void failSkipped(bool more) const
    {
        zoneChecks().fail(m_skip.before + excerpt(written(m_skip.start), false, more)
                          + m_skip.after);
    }

    bool open(char bracket)
    {
        const std::size_t start = tokenStart();
        m_end = start + 1;
        if (m_stack.empty() && bracket == '{')
            hereChecks().fail("a JSON zone file is an array of zones");
        const std::size_t depth = m_stack.size();
        m_stack.push_back(bracket);
        m_expect = bracket == '[' ? Expect::ValueOrEnd : Expect::KeyOrEnd;
        if (m_skip.active) {
            skipped();
        } else if (depth == 1 && bracket == '{') {
            m_zone = Zone {};
            m_zone.line = m_line;
        } else if (depth >= 1) {
            if (depth == 1)
                m_zone.line = m_line;
            m_skip.active = true;
            m_skip.start = start;
            m_skip.depth = depth;
            setWrongValueMessage(depth, m_skip.before, m_skip.after);
        }
        return true;
    }

    bool close()
    {
        m_end = tokenStart() + 1;
        m_stack.pop_back();
        afterValue();
        if (m_skip.active)
            skipped();
        else if (m_stack.size() == 1)
            endZone();
        return true;
    }

    bool scalar(Scalar kind, std::size_t length)
    {
        const std::size_t start = tokenStart();
        if (kind == Scalar::String)
            m_end = stringEnd(start);
        else if (length == 0)
            m_end = std::min(jsonNumberEnd(m_text, start), m_text.size());
        else
            m_end = start + length;
        afterValue();
        if (m_skip.active) {
            skipped();
            return true;
        }
        if (m_stack.size() == 1)
            m_zone.line = m_line;
        const std::string_view shown = written(start);
        if (m_stack.size() != 2)
            failWrongValue(shown, false);
        const ZoneChecks checks = zoneChecks();
        switch (m_member) {
        case X:
        case Y:
        case W:
        case H:
            if (kind != Scalar::Integer || m_integer < std::numeric_limits<std::int32_t>::min()
                || m_integer > std::numeric_limits<std::int32_t>::max())
                failWrongValue(shown, false);
            m_zone.values[m_member] = std::int32_t(m_integer);
            break;
        case Code:
            if (kind == Scalar::String) {
                m_zone.code = checks.codeByName(*m_string);
                break;
            }
            // A whole number too large for the integers reads as a float, or not at all.
            if (kind == Scalar::Integer
                || ((kind == Scalar::Float || kind == Scalar::TooLarge)
                    && shown.find_first_of(".eE") == std::string_view::npos)) {
                checks.checkCode(kind == Scalar::Integer ? m_integer : -1, shown);
                m_zone.code = int(m_integer);
                checks.warnIfNoEntry(m_zone.code);
                break;
            }
            failWrongValue(shown, false);
        case Locked:
            if (kind != Scalar::Boolean)
                failWrongValue(shown, false);
            m_zone.locked = m_bool;
            break;
        case Text:
            if (kind == Scalar::Null)
                m_zone.text = "?";
            else if (kind == Scalar::String)
                m_zone.text = std::move(*m_string);
            else
                failWrongValue(shown, false);
            break;
        }
        return true;
    }

    void endZone()
    {
        const ZoneChecks checks = zoneChecks();
        for (int member : {X, Y, W, H, Code}) {
            if (!(m_zone.given & (1u << member)))
                checks.fail("the zone has no \"" + std::string(Members[member]) + "\"");
        }
        if (m_zone.given & (1u << Text))
            checks.checkText(m_zone.code, m_zone.text);
        checks.add(PaintZone {m_zone.values[X], m_zone.values[Y], m_zone.values[W],
                              m_zone.values[H], m_zone.code, m_zone.locked});
    }

    // ---- Syntax errors, told from the text after the last good token ----

    std::string expected() const
    {
        const bool zones = m_stack.size() == 1;
        switch (m_expect) {
        case Expect::Value:
            return zones ? "a zone" : "a value";
        case Expect::ValueOrEnd:
            return zones ? "a zone or ']'" : "a value or ']'";
        case Expect::CommaOrEnd:
            return m_stack.back() == '[' ? "',' or ']'" : "',' or '}'";
        case Expect::Key:
            return "a member name in quotes";
        case Expect::KeyOrEnd:
            return "a member name in quotes or '}'";
        case Expect::Colon:
            return "':'";
        case Expect::Nothing:
            break;
        }
        return "nothing after the closing ']'";
    }

    [[noreturn]] void failAt(std::size_t at, const std::string &message) const
    {
        throw ZoneFileError(platform::badJson(
            m_name, {m_line, platform::columnOf(m_text, m_lineStart, at)}, message));
    }

    // The end of the string starting at text[start]; throws for what keeps it from being a JSON
    // string.
    std::size_t checkString(std::size_t start) const
    {
        static constexpr char Hex[] = "0123456789ABCDEF";
        const auto hexAt = [&](std::size_t i) {
            int value = 0;
            for (std::size_t k = i; k < i + 4; ++k) {
                const char c = k < m_text.size() ? m_text[k] : 'x';
                const char upper = c >= 'a' && c <= 'f' ? char(c - 'a' + 'A') : c;
                const auto digit = std::string_view(Hex).find(upper);
                if (digit == std::string_view::npos)
                    return -1;
                value = value * 16 + int(digit);
            }
            return value;
        };
        std::size_t i = start + 1;
        while (i < m_text.size() && m_text[i] != '"') {
            const auto c = static_cast<unsigned char>(m_text[i]);
            if (c == '\n' || c == '\r')
                failAt(start, "this text is not closed on its line");
            if (c < 0x20) {
                const std::string code = {Hex[c >> 4], Hex[c & 15]};
                failAt(i,
                       "a text holds the control character \\x" + code + "; JSON writes it as \\u00"
                           + code);
            }
            char32_t code = 0;
            if (c >= 0x80 && platform::utf8Sequence(m_text, i, code) == 0)
                failNotUtf8(start);
            if (c >= 0x80) {
                i += platform::utf8Sequence(m_text, i, code);
            } else if (c != '\\') {
                ++i;
            } else if (i + 1 < m_text.size() && m_text[i + 1] == 'u') {
                const int unit = hexAt(i + 2);
                if (unit < 0)
                    failAt(i,
                           excerpt(m_text.substr(i, 6))
                               + " is not an escape of JSON; \\u takes four hex digits");
                const bool high = unit >= 0xD800 && unit <= 0xDBFF;
                const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
                const int next = m_text.substr(i + 6, 2) == "\\u" ? hexAt(i + 8) : -1;
                const bool paired = high && next >= 0xDC00 && next <= 0xDFFF;
                if (low || (high && !paired))
                    failAt(i,
                           excerpt(m_text.substr(i, 6))
                               + " is half of a UTF-16 surrogate pair without its other half");
                i += paired ? 12 : 6;
            } else if (i + 1 < m_text.size()
                       && std::string_view("\"\\/bfnrt").find(m_text[i + 1])
                           != std::string_view::npos) {
                i += 2;
            } else {
                failAt(i, excerpt(m_text.substr(i, 2)) + " is not an escape of JSON");
            }
        }
        if (i >= m_text.size())
            failAt(start, "this text is not closed before the end of the file");
        return i + 1;
    }

    // A text in another encoding, most likely a code page of Windows.
    [[noreturn]] void failNotUtf8(std::size_t start) const
    {
        const std::size_t window = 4 * ExcerptLimit;
        const std::size_t end = std::min(m_text.find_first_of("\"\n", start + 1), m_text.size());
        const std::string_view text = m_text.substr(start + 1, std::min(end - start - 1, window));
        throw ZoneFileError(m_name, m_line,
                            "\"" + excerpt(text, true, end - start - 1 > window)
                                + "\" is not UTF-8 text; " + SaveAsUtf8);
    }

    // Whether a token starting with `c` may come where the grammar stands.
    bool fits(char c) const
    {
        const bool value = c != ']' && c != '}' && c != ':' && c != ',';
        switch (m_expect) {
        case Expect::Value:
            return value;
        case Expect::ValueOrEnd:
            return value || c == ']';
        case Expect::CommaOrEnd:
            return c == ',' || c == (m_stack.back() == '[' ? ']' : '}');
        case Expect::Key:
            return c == '"';
        case Expect::KeyOrEnd:
            return c == '"' || c == '}';
        case Expect::Colon:
            return c == ':';
        case Expect::Nothing:
            break;
        }
        return false;
    }

    [[noreturn]] void syntaxError()
    {
        std::size_t i = m_end;
        skipSpace(i);
        const char next = i < m_text.size() ? m_text[i] : '\0';
        if ((next == ':' && m_expect == Expect::Colon)
            || (next == ',' && m_expect == Expect::CommaOrEnd)) {
            m_expect = next == ':' || m_stack.back() == '[' ? Expect::Value : Expect::Key;
            ++i;
            skipSpace(i);
        }
        if (i >= m_text.size())
            failAt(i, "expected " + expected() + ", not the end of the file");

        // The token that stopped the library, as it is written.
        const char c = m_text[i];
        std::size_t end = i + 1;
        if (c == '"') {
            end = checkString(i);
        } else if (c == '-' || isDigit(c)) {
            end = jsonNumberEnd(m_text, i);
            if (end == std::string_view::npos) {
                end = i + 1;
                while (end < m_text.size() && !endsJsonWord(m_text[end]))
                    ++end;
                failAt(i,
                       inQuotes(m_text.substr(i, std::min(end - i, 4 * ExcerptLimit)))
                           + " is not a JSON number");
            }
        } else if (std::string_view("[]{}:,").find(c) == std::string_view::npos) {
            while (end < m_text.size() && !endsJsonWord(m_text[end]))
                ++end;
            const std::string_view word = m_text.substr(i, end - i);
            if (word != "true" && word != "false" && word != "null")
                failAt(i, inQuotes(word.substr(0, 4 * ExcerptLimit)) + " is not a JSON value");
        }
        if (fits(c))
            failAt(i, "this is not JSON as zone files take it");
        const std::string shown = std::string_view("[]{}:,").find(c) != std::string_view::npos
            ? std::string {'\'', c, '\''}
            : excerpt(m_text.substr(i, std::min(end - i, 4 * ExcerptLimit)), false,
                      end - i > 4 * ExcerptLimit);
        failAt(i, "expected " + expected() + ", not " + shown);
    }

    std::string_view m_text;
    const std::string &m_name;
    Reading &m_result;
    std::size_t m_end = 0; // just after the last token read
    std::size_t m_line = 1, m_lineStart = 0; // of m_end
    std::vector<char> m_stack; // the open arrays and objects
    Expect m_expect = Expect::Value;
    Skip m_skip;
    Zone m_zone;
    int m_member = X;
    // The value of the scalar event at hand.
    bool m_bool = false;
    std::int64_t m_integer = 0;
    string_t *m_string = nullptr;
};

void parseJson(std::string_view content, const std::string &name, Reading &result)
{
    JsonZoneReader reader(content, name, result);
    Json::sax_parse(content.begin(), content.end(), &reader);
}

// ---- Encodings ----

// A UTF-16 text after its byte order mark, as UTF-8.
std::string utf8FromUtf16(std::string_view bytes, bool bigEndian, const std::string &name)
{
    const auto unit = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? char32_t(first << 8 | second) : char32_t(second << 8 | first);
    };
    std::string text;
    text.reserve(bytes.size() / 2);
    std::size_t line = 1;
    const std::size_t whole = bytes.size() & ~std::size_t(1);
    for (std::size_t i = 0; i < whole; i += 2) {
        char32_t code = unit(i);
        if (code >= 0xD800 && code <= 0xDFFF) {
            const bool paired
                = code <= 0xDBFF && i + 2 < whole && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF;
            if (!paired) {
                static constexpr char Hex[] = "0123456789ABCDEF";
                throw ZoneFileError(name, line,
                                    std::string("the file is not valid UTF-16: 0x")
                                        + Hex[code >> 12] + Hex[(code >> 8) & 15]
                                        + Hex[(code >> 4) & 15] + Hex[code & 15]
                                        + " is half of a surrogate pair without its other half");
            }
            code = 0x10000 + ((code - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        }
        line += code == '\n';
        platform::appendUtf8(text, code);
    }
    if (whole != bytes.size())
        throw ZoneFileError(name, line,
                            "the file is not valid UTF-16: it ends in the middle of a character");
    return text;
}

void parseUtf8(std::string_view content, const std::string &name, Reading &result)
{
    const auto first = content.find_first_not_of(" \t\r\n\f\v");
    if (first != std::string_view::npos && (content[first] == '[' || content[first] == '{'))
        parseJson(content, name, result);
    else
        parseText(content, name, result);
}

void readZones(std::string_view content, const std::string &name, Reading &result)
{
    const auto startsWith
        = [&](std::string_view mark) { return content.substr(0, mark.size()) == mark; };
    using namespace std::string_view_literals;
    if (startsWith("\xFF\xFE\0\0"sv) || startsWith("\0\0\xFE\xFF"sv))
        throw ZoneFileError(name, 1, "the file is in UTF-32; save it as UTF-8 or UTF-16");
    if (startsWith("\xFF\xFE"sv) || startsWith("\xFE\xFF"sv)) {
        // What Windows PowerShell writes by default.
        const std::string text = utf8FromUtf16(content.substr(2), content[0] == '\xFE', name);
        parseUtf8(text, name, result);
        return;
    }
    // Editors on Windows may start a UTF-8 text with a byte order mark; it is no part of the
    // zones, and either form is read from after it.
    if (startsWith("\xEF\xBB\xBF"sv))
        content.remove_prefix(3);
    else if (content.size() >= 2 && (content[0] == '\0' || content[1] == '\0'))
        throw ZoneFileError(name, 1,
                            "the file looks like UTF-16 or UTF-32 without a byte order mark; "
                            "save it as UTF-8, or as UTF-16 with the mark");
    parseUtf8(content, name, result);
}

} // namespace

void readZoneFile(std::string_view content, const std::string &name, ZoneSink &sink)
{
    std::set<int> warnedCodes;
    Reading reading {sink, warnedCodes};
    readZones(content, name, reading);
}

ZoneFile parseZoneFile(std::string_view content, const std::string &name)
{
    // The zones and warnings kept, in order.
    struct Keep final : ZoneSink
    {
        explicit Keep(ZoneFile &file)
            : file(file)
        { }
        void zone(const PaintZone &zone) override { file.zones.push_back(zone); }
        void warning(std::string message) override { file.warnings.push_back(std::move(message)); }
        ZoneFile &file;
    };
    ZoneFile result;
    Keep keep(result);
    Reading reading {keep, result.warnedCodes};
    readZones(content, name, reading);
    return result;
}

ZoneFile parseZoneFile(const std::vector<std::uint8_t> &content, const std::string &name)
{
    return parseZoneFile(
        std::string_view(reinterpret_cast<const char *>(content.data()), content.size()), name);
}

void ZoneWriter::number(long long value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    m_text.append(digits, end);
}

void ZoneWriter::zone(long long x, long long y, long long w, long long h, std::string_view key,
                      std::string_view lock, std::string_view text)
{
    for (const long long value : {x, y, w, h}) {
        number(value);
        m_text += ' ';
    }
    m_text += key;
    if (!lock.empty()) {
        m_text += ' ';
        m_text += lock;
    }
    if (!text.empty()) {
        m_text += ' ';
        m_text += text;
    }
}

std::string zoneText(const std::vector<Zone> &zones)
{
    ZoneWriter writer;
    for (const Zone &zone : zones) {
        const int code = keyCellCode(zone.cell);
        const CellRect &r = zone.rect;
        const bool known = hasKeyEntry(code);
        writer.zone(r.x, r.y, r.w, r.h, known ? keyName(code) : std::to_string(code),
                    keyCellLocked(zone.cell) ? "1" : "0");
        writer.append("  # ");
        writer.append(known ? std::string_view(keyEntryText(code)) : "no entry in the key table");
        writer.append('\n');
    }
    return writer.text();
}

namespace {

std::string jsonString(const std::string &text)
{
    std::string json = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
            json += escape;
        } else {
            json += c;
        }
    }
    return json + "\"";
}

} // namespace

std::string zoneJson(const std::vector<Zone> &zones)
{
    std::string json = "[";
    bool first = true;
    for (const Zone &zone : zones) {
        const int code = keyCellCode(zone.cell);
        const CellRect &r = zone.rect;
        json += first ? "\n  " : ",\n  ";
        json += "{\"x\": " + std::to_string(r.x) + ", \"y\": " + std::to_string(r.y)
            + ", \"w\": " + std::to_string(r.w) + ", \"h\": " + std::to_string(r.h)
            + ", \"code\": " + std::to_string(code)
            + ", \"locked\": " + (keyCellLocked(zone.cell) ? "true" : "false") + ", \"text\": "
            + (hasKeyEntry(code) ? jsonString(keyEntryText(code)) : std::string("null")) + "}";
        first = false;
    }
    return json + (zones.empty() ? "]\n" : "\n]\n");
}

} // namespace keymap
