/*
 * Reads layout text into a JSON value by recursive descent, accepting bare property names, single
 * quotes, trailing commas and rows without outer brackets. A single cursor moves forward through
 * the text: value() looks at one character and hands over to the reader for that kind, and arrays
 * and objects call value() again one level deeper. Each reader starts on its first character and
 * leaves the cursor just past its last. parseAll checks the encoding before it reads, then decides
 * whether a lone value is the whole layout or one row. Failures throw with a byte offset, so no
 * partial result is returned.
 */
#include "layoutjson.h"

#include "platform/utf8.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace layout {

namespace {

using Json = nlohmann::json;

// Layouts nest three deep (rows, keys, a property's list); this bounds what a wrong file can
// make the reader do.
constexpr int MaxDepth = 64;
// The most characters of the file a message shows of one thing.
constexpr std::size_t ExcerptLimit = 40;

// Compares characters directly, so a negative char from a UTF-8 byte is no problem, as it would be
// for the C library's isspace.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}

// Digits may follow but not start a bare name. The same test finds where words such as true end,
// and how far a mistyped number reaches.
bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9');
}

// Good for one parse, since the cursor is not set back. It holds only a view, so the text must
// outlive it.
class Parser
{
public:
    explicit Parser(std::string_view text)
        : m_text(text)
    { }

    // Values at the top are separated by commas, with or without brackets around them all.
    // ["A"],["B"] gives two rows as they are, [["A"]] comes back unchanged, and the single row
    // ["A","B"] comes back as [["A","B"]].
    Json parseAll()
    {
        // Comes first, because UTF-16 text would otherwise fail on its second or third byte with a
        // message about odd characters.
        checkEncoding();
        Json values = Json::array();
        skipSpace();
        if (m_at == m_text.size())
            fail(m_at, "the file is empty; a layout is an array of rows");
        for (;;) {
            values.push_back(value(0));
            skipSpace();
            if (m_at == m_text.size())
                break;
            if (m_text[m_at] != ',')
                fail(m_at,
                     "expected ',' between rows or the end of the layout, not " + describeHere());
            ++m_at;
            skipSpace();
            if (m_at == m_text.size())
                break; // a comma after the last row
        }
        // Only a lone value is ambiguous; two or more are rows already.
        if (values.size() == 1 && isDownloadedForm(values[0]))
            return std::move(values[0]);
        return values;
    }

private:
    // The downloaded form is one array of rows; a single row of Raw data is an array of keys
    // (strings) and properties, with no array in it.
    static bool isDownloadedForm(const Json &value)
    {
        // A lone object or number is returned bare rather than wrapped as a row, which leaves it
        // to the caller to refuse it.
        if (!value.is_array())
            return true;
        bool strings = false;
        for (const Json &item : value) {
            if (item.is_array())
                return true;
            strings = strings || item.is_string();
        }
        // With no array inside, a string marks a row of keys. An empty array, or one holding only
        // objects, counts as the whole layout.
        return !strings;
    }

    // Because this never returns, value() can end in a call to it without a return statement.
    [[noreturn]] void fail(std::size_t at, const std::string &what) const
    {
        throw LayoutSyntaxError(at, what);
    }

    void checkEncoding() const
    {
        // Past the end this gives 0x100, which no byte can equal, so a text of one byte passes the
        // comparisons without being read out of bounds.
        const auto byte = [&](std::size_t i) {
            return i < m_text.size() ? static_cast<unsigned char>(m_text[i]) : 0x100u;
        };
        // Besides the two byte order marks, a zero among the first two bytes counts as UTF-16: a
        // '[' is stored there as 5B 00 or 00 5B.
        if ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF)
            || (m_text.size() >= 2 && (byte(0) == 0 || byte(1) == 0)))
            fail(0, "the file is in UTF-16; save it as UTF-8");
    }

    // Runs only between values and marks, never inside a quoted text, so a "//" in a legend is not
    // taken for a comment.
    void skipSpace()
    {
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (isSpace(c)) {
                ++m_at;
            } else if (c == '\xEF' && m_text.substr(m_at, 3) == "\xEF\xBB\xBF" && m_at == 0) {
                // Skipped only at offset 0. Further on, the same three bytes stop the loop and the
                // caller reports them.
                m_at += 3; // a byte order mark
            } else if (c == '/' && m_at + 1 < m_text.size()
                       && (m_text[m_at + 1] == '/' || m_text[m_at + 1] == '*')) {
                fail(m_at, "JSON has no comments; take the comment out");
            } else {
                return;
            }
        }
    }

    // What stands at the reader's place, as a message names it.
    std::string describeHere() const { return describe(m_at); }

    // Only looks ahead and leaves the cursor alone, so it can be called while a message is being
    // put together.
    std::string describe(std::size_t at) const
    {
        if (at >= m_text.size())
            return "the end of the file";
        const char c = m_text[at];
        if (std::string_view("[]{},:").find(c) != std::string_view::npos)
            return std::string("'") + c + "'";
        if (c == '"' || c == '\'') {
            // Takes the next quote of the same kind without regard to escapes, which is enough for
            // a message. The piece brings its own quotes, so excerpt() adds none.
            const std::size_t end = m_text.find(c, at + 1);
            const std::size_t stop = end == std::string_view::npos ? m_text.size() : end;
            return "the text " + excerpt(m_text.substr(at, stop - at + 1), false);
        }
        std::size_t end = at;
        char32_t code = 0;
        while (end < m_text.size() && !isSpace(m_text[end])
               && std::string_view("[]{},:\"'").find(m_text[end]) == std::string_view::npos) {
            const std::size_t length = platform::utf8Sequence(m_text, end, code);
            // A byte that starts no UTF-8 sequence counts as one, so the loop moves on in any
            // case.
            end += length ? length : 1;
        }
        // On a space the loop takes nothing; one byte is shown so that the message is not empty.
        if (end == at)
            ++end;
        return excerpt(m_text.substr(at, end - at));
    }

    // A piece of the file in quotes, control characters and bytes that are not UTF-8 as \xHH.
    static std::string excerpt(std::string_view text, bool quoted = true)
    {
        std::string shown = quoted ? "\"" : "";
        std::size_t characters = 0;
        for (std::size_t i = 0; i < text.size();) {
            // Counts characters and not bytes, so a cut never splits a UTF-8 sequence. The 41st
            // character is replaced by the dots.
            if (++characters > ExcerptLimit) {
                shown += "...";
                break;
            }
            char32_t code = 0;
            const std::size_t length = platform::utf8Sequence(text, i, code);
            // A line feed becomes \x0A: 0x0A >> 4 is 0 and 0x0A & 15 is 10, the digit A. One byte
            // is taken, which suits control characters and broken sequences alike.
            if (length == 0 || code < 0x20 || code == 0x7F) {
                static constexpr char Hex[] = "0123456789ABCDEF";
                const auto byte = static_cast<unsigned char>(text[i]);
                shown += std::string("\\x") + Hex[byte >> 4] + Hex[byte & 15];
                i += 1;
            } else {
                shown.append(text, i, length);
                i += length;
            }
        }
        return quoted ? shown + "\"" : shown;
    }

    // The depth is checked before anything is read: values at depth 0 to 64 pass, and one at 65
    // fails even if it is a plain number. That bounds the recursion through array() and object().
    Json value(int depth)
    {
        skipSpace();
        if (depth > MaxDepth)
            fail(m_at,
                 "the layout is nested deeper than " + std::to_string(MaxDepth)
                     + " arrays and objects");
        if (m_at >= m_text.size())
            fail(m_at, "expected a value, not the end of the file");
        const char c = m_text[m_at];
        if (c == '[')
            return array(depth);
        if (c == '{')
            return object(depth);
        if (c == '"' || c == '\'')
            return string();
        // JSON allows neither a leading '+' nor a leading '.', but both go to number() so that
        // "+1" and ".5" are refused as bad numbers.
        if (c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9'))
            return number();
        for (const auto &[word, literal] : {std::pair<const char *, Json> {"true", true},
                                            std::pair<const char *, Json> {"false", false},
                                            std::pair<const char *, Json> {"null", nullptr}}) {
            const std::string_view w = word;
            // The word must end there, so "trueish" is not read as true with letters left over.
            if (m_text.substr(m_at, w.size()) == w
                && (m_at + w.size() == m_text.size() || !isNameChar(m_text[m_at + w.size()]))) {
                m_at += w.size();
                return literal;
            }
        }
        if (c == ']' || c == '}' || c == ',' || c == ':')
            fail(m_at, "expected a value, not " + describeHere());
        if (c == '\xE2'
            && (m_text.substr(m_at, 3) == "\xE2\x80\x9C"
                || m_text.substr(m_at, 3) == "\xE2\x80\x9D"))
            fail(m_at, describeHere() + " is in curly quotes; JSON takes straight ones (\")");
        fail(m_at, describeHere() + " is not a JSON value");
    }

    Json array(int depth)
    {
        Json result = Json::array();
        ++m_at; // [
        for (;;) {
            skipSpace();
            // Testing for the end at the top of the loop covers both "[]" and a comma before the
            // bracket, as in "[1,]".
            if (m_at < m_text.size() && m_text[m_at] == ']') {
                ++m_at;
                return result;
            }
            result.push_back(value(depth + 1));
            skipSpace();
            if (m_at < m_text.size() && m_text[m_at] == ',') {
                ++m_at;
                continue;
            }
            // The bracket is not consumed here; the next round does that at the top.
            if (m_at < m_text.size() && m_text[m_at] == ']')
                continue;
            fail(m_at, "expected ',' or ']', not " + describeHere());
        }
    }

    Json object(int depth)
    {
        Json result = Json::object();
        ++m_at; // {
        for (;;) {
            skipSpace();
            if (m_at < m_text.size() && m_text[m_at] == '}') {
                ++m_at;
                return result;
            }
            std::string name;
            if (m_at < m_text.size() && (m_text[m_at] == '"' || m_text[m_at] == '\'')) {
                // A quoted name goes through string(), so escapes work in it as in a legend.
                name = string().get<std::string>();
            } else if (m_at < m_text.size() && isNameStart(m_text[m_at])) {
                const std::size_t start = m_at;
                while (m_at < m_text.size() && isNameChar(m_text[m_at]))
                    ++m_at;
                name = std::string(m_text.substr(start, m_at - start));
            } else {
                fail(m_at, "expected a property's name or '}', not " + describeHere());
            }
            skipSpace();
            if (m_at >= m_text.size() || m_text[m_at] != ':')
                fail(m_at, "expected ':' after the property's name, not " + describeHere());
            ++m_at;
            // A name given twice keeps its last value. The JSON object sorts its names, so their
            // order in the file is lost here.
            result[name] = value(depth + 1);
            skipSpace();
            if (m_at < m_text.size() && m_text[m_at] == ',') {
                ++m_at;
                continue;
            }
            if (m_at < m_text.size() && m_text[m_at] == '}')
                continue;
            fail(m_at, "expected ',' or '}', not " + describeHere());
        }
    }

    // `at` is the first digit and `start` the backslash, which the message points to. The cursor
    // is left to the caller. Past the end a digit reads as '\0' and fails. For 00e9 the value
    // grows 0, 0, 14, 233.
    unsigned hexDigits(std::size_t at, std::size_t start) const
    {
        unsigned value = 0;
        for (std::size_t k = at; k < at + 4; ++k) {
            const char d = k < m_text.size() ? m_text[k] : '\0';
            int digit = d >= '0' && d <= '9' ? d - '0'
                : d >= 'a' && d <= 'f'       ? d - 'a' + 10
                : d >= 'A' && d <= 'F'       ? d - 'A' + 10
                                             : -1;
            if (digit < 0)
                fail(start,
                     "\\u takes four hexadecimal digits: "
                         + excerpt(m_text.substr(start,
                                                 std::min<std::size_t>(6, m_text.size() - start))));
            value = value * 16 + unsigned(digit);
        }
        return value;
    }

    // Starts on the opening quote, and only the same quote closes the text; the other kind is
    // ordinary content.
    Json string()
    {
        const char quote = m_text[m_at];
        const std::size_t open = m_at;
        ++m_at;
        std::string out;
        for (;;) {
            // Reported at the opening quote, since the end of the file says nothing about which
            // text was left open.
            if (m_at >= m_text.size())
                fail(open, "this text is not closed before the end of the file");
            const char c = m_text[m_at];
            if (c == quote) {
                ++m_at;
                return out;
            }
            if (c == '\n' || c == '\r')
                fail(open,
                     "this text is not closed on its line; a line break in a legend is "
                     "written \\n");
            // A raw tab is refused here too; it has to be written as \t.
            if (static_cast<unsigned char>(c) < 0x20)
                fail(m_at,
                     "a text holds the control character " + excerpt(m_text.substr(m_at, 1))
                         + "; JSON writes it with a \\ escape");
            if (c == '\\') {
                const std::size_t start = m_at;
                const char e = m_at + 1 < m_text.size() ? m_text[m_at + 1] : '\0';
                // Steps over the backslash and the letter before the switch, so the 'u' case finds
                // the cursor on its first digit. With a backslash at the very end, `e` is '\0' and
                // the default case throws before the cursor is used again.
                m_at += 2;
                switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\'':
                    out += '\'';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    char32_t code = hexDigits(m_at, start);
                    m_at += 4;
                    if (code >= 0xD800 && code <= 0xDBFF && m_text.substr(m_at, 2) == "\\u") {
                        const unsigned low = hexDigits(m_at + 2, m_at);
                        if (low >= 0xDC00 && low <= 0xDFFF) {
                            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                            // Passes the second escape only once it proved to be the low half.
                            // Otherwise `code` is still a surrogate and the next check refuses it.
                            m_at += 6;
                        }
                    }
                    // Also catches a low half that comes first, which the branch above does not
                    // look at.
                    if (code >= 0xD800 && code <= 0xDFFF)
                        fail(start,
                             std::string(m_text.substr(start, 6))
                                 + " is half of a UTF-16 surrogate pair without its "
                                   "other half");
                    platform::appendUtf8(out, code);
                    break;
                }
                default:
                    fail(start,
                         excerpt(m_text.substr(start, e ? 2 : 1)) + " is not an escape of JSON");
                }
                continue;
            }
            char32_t code = 0;
            const std::size_t length = platform::utf8Sequence(m_text, m_at, code);
            if (length == 0)
                fail(m_at, "this text is not UTF-8; save the file as UTF-8");
            out.append(m_text, m_at, length);
            m_at += length;
        }
    }

    Json number()
    {
        const std::size_t start = m_at;
        std::size_t end = m_at;
        // Gathers letters as well, so "12px" is refused as one piece instead of being read as 12
        // with a puzzling "px" after it.
        while (end < m_text.size()
               && (std::string_view("+-.eE").find(m_text[end]) != std::string_view::npos
                   || (m_text[end] >= '0' && m_text[end] <= '9') || isNameChar(m_text[end])))
            ++end;
        const std::string written(m_text.substr(start, end - start));
        // JSON's form: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
        std::size_t i = 0;
        const auto digits = [&] {
            const std::size_t from = i;
            while (i < written.size() && written[i] >= '0' && written[i] <= '9')
                ++i;
            return i - from;
        };
        bool ok = true;
        bool integral = true;
        if (i < written.size() && written[i] == '-')
            ++i;
        const std::size_t first = i;
        const std::size_t whole = digits();
        // At least one digit, and no leading zero unless it is the only one: "0" passes, "007"
        // does not.
        ok = whole > 0 && !(whole > 1 && written[first] == '0');
        if (ok && i < written.size() && written[i] == '.') {
            ++i;
            integral = false;
            ok = digits() > 0;
        }
        if (ok && i < written.size() && (written[i] == 'e' || written[i] == 'E')) {
            ++i;
            integral = false;
            if (i < written.size() && (written[i] == '+' || written[i] == '-'))
                ++i;
            ok = digits() > 0;
        }
        // A stop before the end means leftovers, as in "1-2", where the form is complete after the
        // 1.
        if (!ok || i != written.size())
            fail(start, excerpt(written) + " is not a JSON number");
        m_at = end;
        // Fifteen digits fit a long long, and a double holds them exactly too, so later reading as
        // a double loses nothing. Longer ones are read as doubles at once.
        if (integral && whole <= 15)
            return std::strtoll(written.c_str(), nullptr, 10);
        // Read as C does in any locale: the decimal sign is always a point.
        double value = 0;
        const std::from_chars_result read
            = std::from_chars(written.data(), written.data() + written.size(), value);
        // The same error covers too large and too small, so the exponent's sign decides: 1e-400
        // becomes 0 and 1e400 is refused.
        if (read.ec == std::errc::result_out_of_range) {
            const std::size_t e = written.find_first_of("eE");
            if (e == std::string::npos || written[e + 1] != '-')
                fail(start, "the number " + excerpt(written) + " is beyond what a number can hold");
            value = 0; // too small to be told from 0
        }
        return value;
    }

    std::string_view m_text;
    // The byte offset of the next character to read, which is also what errors report.
    std::size_t m_at = 0;
};

} // namespace

nlohmann::json parseLayoutText(std::string_view text)
{
    return Parser(text).parseAll();
}

} // namespace layout
