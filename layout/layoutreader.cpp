/*
 * Turns the parsed rows into keys with places, colours and legends. Reader walks each row with a
 * running state: an object of properties changes it, and a string makes a key from it, moves the
 * pen past that key and resets what held for one key only. Most of the state carries over to later
 * keys and rows, so items must be handled strictly in the file's order. Values of the wrong kind
 * throw a LayoutError that names the row and key, while unknown properties only leave a note.
 * legendPosition works out where each line of a key's string ends up.
 */
#include "layoutreader.h"

#include "layoutjson.h"

#include "platform/textplace.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <optional>
#include <set>

namespace layout {

namespace {

using Json = nlohmann::json;
// Says where a failure lies: "FILE: row R, key \"Q\"".
using Where = std::function<std::string()>;

// The order in which a key's string lists its legends when no alignment flag is set.
constexpr LegendPosition StoredOrder[LegendPositions] = {
    TopLeft,    BottomLeft,  TopRight,  BottomRight, FrontLeft,    FrontRight,
    CenterLeft, CenterRight, TopCenter, Center,      BottomCenter, FrontCenter,
};

// The properties read, and those a flat toolbar has no use for (switch kinds, profiles, homing
// nubs, the stepped look), which are read over without a note.
const std::set<std::string> KnownProperties = {
    "r",  "rx", "ry", "a",  "f", "f2", "fa", "c", "t", "x", "y",  "w",  "h",
    "x2", "y2", "w2", "h2", "d", "g",  "n",  "l", "p", "s", "sm", "sb", "st",
};

// The words carry their article, so they fit straight into a message such as "w is a string, not a
// number".
const char *typeName(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "a number";
    case Json::value_t::string:
        return "a string";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::object:
        return "an object";
    default:
        return "a value";
    }
}

// Takes #rgb or #rrggbb in either case and gives nothing for other text; the callers turn that
// into an error.
std::optional<std::uint32_t> parseColor(const std::string &text)
{
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    // The length is checked before text[0] is read, so an empty text ends here.
    if (text.size() != 4 && text.size() != 7)
        return std::nullopt;
    if (text[0] != '#')
        return std::nullopt;
    int digits[6] = {};
    const std::size_t count = text.size() - 1;
    for (std::size_t i = 0; i < count; ++i) {
        digits[i] = hex(text[i + 1]);
        if (digits[i] < 0)
            return std::nullopt;
    }
    // One digit stands for the same digit twice, and d * 16 + d is d * 17: #f80 gives 255, 136 and
    // 0.
    if (count == 3)
        return rgb(unsigned(digits[0] * 17), unsigned(digits[1] * 17), unsigned(digits[2] * 17));
    return rgb(unsigned(digits[0] * 16 + digits[1]), unsigned(digits[2] * 16 + digits[3]),
               unsigned(digits[4] * 16 + digits[5]));
}

// Gives at least one part, so an empty text is one empty line and callers may use the first part
// unchecked. Empty lines are kept, as the index of a line decides which legend it belongs to:
// "A\n\nB" gives three parts.
std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        parts.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// What the properties before a key set: some last until changed, some hold for the next key
// only (reset after it).
struct KeyState
{
    // The pen: the top left corner of the next key, in key units.
    double x = 0;
    double y = 0;
    // The rotation of the keys from here on, and the origin the pen goes back to at each row.
    double rotation = 0;
    double rotationX = 0;
    double rotationY = 0;
    // Set together with rotationX and rotationY; giving either rx or ry sends the pen back to this
    // point.
    double clusterX = 0;
    double clusterY = 0;
    std::uint32_t capColor = DefaultCapColor;
    std::uint32_t defaultLegendColor = DefaultLegendColor;
    // Indexed by the legend's line in the key's string, not by its place on the key. An empty
    // entry means the default colour.
    std::array<std::optional<std::uint32_t>, LegendPositions> storedColors {};
    // Flag bits as legendPosition reads them; 4 centres the legends on the front.
    int alignment = 4;
    int defaultSize = DefaultLegendSize;
    std::array<int, LegendPositions> storedSizes {}; // 0: the default size
    bool ghost = false;

    // For the next key only.
    double w = 1, h = 1, x2 = 0, y2 = 0;
    // Unset means the size of the first rectangle, which is known only when the key is added.
    std::optional<double> w2, h2;
    bool decal = false;

    // Leaves the pen, rotation, colours, sizes and `ghost` as they are, since those last until
    // changed.
    void nextKey()
    {
        w = h = 1;
        x2 = y2 = 0;
        w2.reset();
        h2.reset();
        decal = false;
    }
};

// Good for one layout, because the state and result are not reset between reads and read() moves
// the result out.
class Reader
{
public:
    explicit Reader(const std::string &name)
        : m_name(name)
    { }

    LayoutReading read(std::string_view text)
    {
        Json root;
        try {
            // The parser knows only a byte offset; here it becomes a place in the named file, so
            // callers have a single error type to handle.
            root = parseLayoutText(text);
        } catch (const LayoutSyntaxError &error) {
            throw LayoutError(
                platform::badJson(m_name, platform::placeOf(text, error.offset), error.what()));
        }
        if (!root.is_array())
            throw LayoutError(m_name + ": " + typeName(root)
                              + ", not a keyboard layout (an array of rows)");

        std::size_t first = 0;
        // Only the first item may be metadata. An object further on is refused as a row that is
        // not an array.
        if (!root.empty() && root[0].is_object()) {
            readMetadata(root[0]);
            first = 1;
        }
        int row = 0;
        for (std::size_t i = first; i < root.size(); ++i) {
            // Rows are numbered from 1, and the metadata is not counted.
            ++row;
            if (!root[i].is_array())
                throw LayoutError(m_name + ": row " + std::to_string(row) + " is "
                                  + typeName(root[i]) + ", not an array of keys");
            readRow(root[i], row);
            // The next row starts one unit lower, whatever the heights of the keys, and at the
            // rotation's origin. That is x 0 until an rx is given; after rx 3, rows start at 3.
            m_state.y += 1;
            m_state.x = m_state.rotationX;
        }
        return std::move(m_result);
    }

private:
    void readMetadata(const Json &metadata)
    {
        // Other metadata is passed over. A missing backcolor keeps the layout's default, but one
        // that cannot be read is an error.
        const auto found = metadata.find("backcolor");
        if (found == metadata.end())
            return;
        const std::optional<std::uint32_t> color
            = found->is_string() ? parseColor(found->get<std::string>()) : std::nullopt;
        if (!color)
            throw LayoutError(m_name + ": the metadata's backcolor is not a colour (#rrggbb)");
        m_result.layout.background = *color;
    }

    // How a message names the key that the item at `index` of the row is or comes before.
    std::string where(const Json &row, std::size_t index, int rowNumber, int keyNumber) const
    {
        std::string place = m_name + ": row " + std::to_string(rowNumber);
        // Properties stand before their key, so an error in them is named after the next item that
        // is not an object: in [{w: 0}, "Q"] the message names Q. With nothing after them, only
        // the row is named.
        for (std::size_t i = index; i < row.size(); ++i) {
            if (row[i].is_object())
                continue;
            if (row[i].is_string()) {
                // Named by its first legend as written, or by its place in the row.
                LayoutKey key;
                key.indexInRow = keyNumber;
                for (const std::string &legend : splitLines(row[i].get<std::string>())) {
                    if (!legend.empty()) {
                        key.legends[0] = legend;
                        break;
                    }
                }
                return place + ", " + key.describe();
            }
            return place + ", key " + std::to_string(keyNumber);
        }
        return place;
    }

    void readRow(const Json &row, int rowNumber)
    {
        int keyNumber = 0;
        for (std::size_t i = 0; i < row.size(); ++i) {
            const Json &item = row[i];
            if (item.is_object()) {
                // The place is worked out only if a message needs it. The function captures by
                // reference, which holds because it is not kept beyond this call. The properties
                // belong to the next key, hence the + 1 on both numbers.
                readProperties(item, [&] { return where(row, i + 1, rowNumber, keyNumber + 1); });
                continue;
            }
            // Counted before the check, so the message gives the faulty item its own number.
            ++keyNumber;
            if (!item.is_string())
                throw LayoutError(where(row, i, rowNumber, keyNumber) + ": " + typeName(item)
                                  + " where a key's legends belong");
            addKey(item.get<std::string>(), rowNumber, keyNumber);
        }
    }

    double number(const Json &value, const char *property, const Where &place)
    {
        if (!value.is_number())
            throw LayoutError(place() + ": " + property + " is " + typeName(value)
                              + ", not a number");
        const double number = value.get<double>();
        if (!std::isfinite(number))
            throw LayoutError(place() + ": " + property + " is not a finite number");
        return number;
    }

    // Zero is refused along with negative sizes, so a key's rectangles have an extent in both
    // directions. Offsets such as x2 go through number() and may be negative.
    double size(const Json &value, const char *property, const Where &place)
    {
        const double size = number(value, property, place);
        if (!(size > 0))
            throw LayoutError(place() + ": " + property + " is " + value.dump()
                              + ", not a size above 0");
        return size;
    }

    std::string text(const Json &value, const char *property, const Where &place)
    {
        if (!value.is_string())
            throw LayoutError(place() + ": " + property + " is " + typeName(value)
                              + ", not a string");
        return value.get<std::string>();
    }

    std::uint32_t color(const std::string &text, const char *property, const Where &place)
    {
        const std::optional<std::uint32_t> color = parseColor(text);
        if (!color)
            throw LayoutError(place() + ": " + property + " \"" + text.substr(0, 20)
                              + "\" is not a colour (#rrggbb)");
        return *color;
    }

    // Limits the value first and then drops the fraction: 3.7 gives 3, 12 gives 9 and -1 gives 0.
    int legendSize(const Json &value, const char *property, const Where &place)
    {
        const double size = number(value, property, place);
        // The format's sizes are 1 to 9; 0 in a list means the default.
        return size < 0 ? 0 : size > 9 ? 9 : int(size);
    }

    void readProperties(const Json &properties, const Where &place)
    {
        KeyState &s = m_state;
        // In the order the editor itself reads them, whatever order the object lists them in:
        // the rotation's origin moves the pen before x and y move it on, the alignment sets
        // the places of the colours.
        const auto has = [&](const char *name) { return properties.contains(name); };
        const auto at = [&](const char *name) -> const Json & { return properties.at(name); };
        if (has("r")) {
            // Keeps the angle within a full turn and its sign: 450 becomes 90, and -90 stays.
            s.rotation = std::fmod(number(at("r"), "r", place), 360.0);
            // fmod gives -0 for -360. It compares equal to 0, so this assignment replaces it with
            // a plain 0.
            if (s.rotation == 0)
                s.rotation = 0; // not -0
        }
        // Moves the pen in both directions, even if only one of the two is given. With rx 3 and ry
        // 2 it goes first to 3 and the old y, then to (3, 2).
        if (has("rx")) {
            s.rotationX = s.clusterX = number(at("rx"), "rx", place);
            s.x = s.clusterX;
            s.y = s.clusterY;
        }
        if (has("ry")) {
            s.rotationY = s.clusterY = number(at("ry"), "ry", place);
            s.x = s.clusterX;
            s.y = s.clusterY;
        }
        if (has("a")) {
            const Json &value = at("a");
            const double alignment = number(value, "a", place);
            // The value serves as three flag bits, so fractions and numbers outside 0 to 7 have no
            // meaning.
            if (alignment != std::floor(alignment) || alignment < 0 || alignment > 7)
                throw LayoutError(place() + ": a is " + value.dump()
                                  + ", not an alignment from 0 to 7");
            s.alignment = int(alignment);
        }
        // A new default clears the sizes of single legends. f2 and fa come after it, so they still
        // take effect when the same object also has an f.
        if (has("f")) {
            s.defaultSize = legendSize(at("f"), "f", place);
            s.storedSizes = {};
        }
        if (has("f2")) {
            const int size = legendSize(at("f2"), "f2", place);
            // Starts at 1, so the first legend keeps its size.
            for (int i = 1; i < LegendPositions; ++i)
                s.storedSizes[std::size_t(i)] = size;
        }
        if (has("fa")) {
            const Json &value = at("fa");
            if (!value.is_array())
                throw LayoutError(place() + ": fa is " + typeName(value)
                                  + ", not an array of sizes");
            s.storedSizes = {};
            // Entries beyond the last legend are ignored, and legends beyond the list use the
            // default size.
            for (std::size_t i = 0; i < value.size() && i < LegendPositions; ++i)
                s.storedSizes[i] = legendSize(value[i], "fa", place);
        }
        if (has("c"))
            s.capColor = color(text(at("c"), "c", place), "c", place);
        if (has("t")) {
            const std::vector<std::string> colors = splitLines(text(at("t"), "t", place));
            // The colours of single legends are dropped even if the new text names only one. For
            // "#f00\n\n#00f" the default becomes red, the third legend blue, and the second
            // follows the default.
            s.storedColors = {};
            if (!colors[0].empty())
                s.defaultLegendColor = color(colors[0], "t", place);
            for (std::size_t i = 1; i < colors.size() && i < LegendPositions; ++i) {
                if (!colors[i].empty())
                    s.storedColors[i] = color(colors[i], "t", place);
            }
        }
        // An offset from the pen, not a position: 0.5 after a key that ended at 1 puts the next
        // one at 1.5.
        if (has("x"))
            s.x = offset(s.x, at("x"), "x", place);
        if (has("y"))
            s.y = offset(s.y, at("y"), "y", place);
        if (has("w"))
            s.w = size(at("w"), "w", place);
        if (has("h"))
            s.h = size(at("h"), "h", place);
        if (has("x2"))
            s.x2 = number(at("x2"), "x2", place);
        if (has("y2"))
            s.y2 = number(at("y2"), "y2", place);
        if (has("w2"))
            s.w2 = size(at("w2"), "w2", place);
        if (has("h2"))
            s.h2 = size(at("h2"), "h2", place);
        // Being present is enough: a value that is not a boolean counts as true, even 0. The same
        // goes for g.
        if (has("d"))
            s.decal = at("d").is_boolean() ? at("d").get<bool>() : true;
        if (has("g"))
            s.ghost = at("g").is_boolean() ? at("g").get<bool>() : true;
        for (const auto &[name, value] : properties.items()) {
            // Each unknown name is noted once per layout. The full name is remembered, though the
            // note shows at most 40 bytes of it.
            if (!KnownProperties.count(name) && m_noted.insert(name).second) {
                m_result.notes.push_back(m_name + ": note: the property \"" + name.substr(0, 40)
                                         + "\" is not known; it is ignored");
            }
        }
    }

    // A position moved on by an offset; one that leaves a double's range is refused here, in
    // words, rather than met later as infinity.
    double offset(double from, const Json &value, const char *property, const Where &place)
    {
        const double moved = from + number(value, property, place);
        if (!std::isfinite(moved))
            throw LayoutError(place() + ": " + property
                              + " moves the key beyond any size a layout can have");
        return moved;
    }

    // Copies the state into a key, then moves the pen by the key's width and resets the values for
    // one key. The key keeps its own copies, so later properties do not change it.
    void addKey(const std::string &text, int rowNumber, int keyNumber)
    {
        KeyState &s = m_state;
        LayoutKey key;
        key.row = rowNumber;
        key.indexInRow = keyNumber;
        key.rect = {s.x, s.y, s.w, s.h};
        // Placed relative to the first rectangle. With the pen at (10, 0), w 1.25, h 2, x2 -0.25,
        // w2 1.5 and h2 1, it is 1.5 x 1 at (9.75, 0). When nothing was set, both are equal and
        // the key has only one.
        const UnitRect second {s.x + s.x2, s.y + s.y2, s.w2.value_or(s.w), s.h2.value_or(s.h)};
        key.hasSecondRect = second != key.rect;
        if (key.hasSecondRect)
            key.secondRect = second;
        key.rotation = s.rotation;
        key.rotationX = s.rotationX;
        key.rotationY = s.rotationY;
        key.capColor = s.capColor;
        key.decal = s.decal;
        key.ghost = s.ghost;
        // Defaults fill all the places first, and the loop below overrides those that have a value
        // of their own.
        key.legendColors.fill(s.defaultLegendColor);
        key.legendSizes.fill(s.defaultSize);

        const std::vector<std::string> legends = splitLines(text);
        for (int i = 0; i < LegendPositions; ++i) {
            // `i` is the line in the string and `position` the place on the key. A line whose
            // place the alignment leaves out is dropped together with its colour and size.
            const int position = legendPosition(s.alignment, i);
            if (position < 0)
                continue;
            const auto index = std::size_t(i);
            if (index < legends.size())
                key.legends[std::size_t(position)] = legends[index];
            if (s.storedColors[index])
                key.legendColors[std::size_t(position)] = *s.storedColors[index];
            if (s.storedSizes[index] > 0)
                key.legendSizes[std::size_t(position)] = s.storedSizes[index];
        }
        m_result.layout.keys.push_back(std::move(key));
        // Only the first rectangle's width counts; w2 does not move the next key.
        s.x = s.x + s.w;
        if (!std::isfinite(s.x))
            throw LayoutError(m_name + ": row " + std::to_string(rowNumber) + ", "
                              + m_result.layout.keys.back().describe()
                              + ": the row runs beyond any size a layout can have");
        s.nextKey();
    }

    // A reference, so the name must outlive the Reader.
    const std::string &m_name;
    // Not reset between rows: a colour or rotation set in one row still holds in the next.
    KeyState m_state;
    LayoutReading m_result;
    std::set<std::string> m_noted;
};

} // namespace

int legendPosition(int alignment, int index)
{
    if (index < 0 || index >= LegendPositions || alignment < 0 || alignment > 7)
        return -1;
    const int position = StoredOrder[index];
    // Relies on the places being numbered row by row, three to a row; the last line puts the
    // number together the same way.
    int row = position / 3; // 0 top, 1 centre, 2 bottom, 3 front
    int column = position % 3;
    // Each flag centres one direction: the legends stored on the left (or top) move to the
    // middle, and the places that centring leaves no room for are dropped.
    const bool centreX = row < 3 ? (alignment & 1) : (alignment & 4);
    // The front row is never centred vertically, and horizontally it follows flag 4 instead of
    // flag 1.
    const bool centreY = row < 3 && (alignment & 2);
    if (centreX) {
        // With centring on, only the left column has a place to go; legends stored in the middle
        // or on the right are dropped.
        if (column != 0)
            return -1;
        column = 1;
    }
    if (centreY) {
        if (row != 0)
            return -1;
        row = 1;
    }
    return row * 3 + column;
}

LayoutReading readLayout(std::string_view text, const std::string &name)
{
    return Reader(name).read(text);
}

} // namespace layout
