/*
 * Decides which key code a drawn key gets, from its legends first and its place second. bindLayout
 * reads the legends of the keys that can be bound, groups those keys into clusters of touching
 * boxes, and from the clusters finds the keypads and the left or right side of paired modifiers.
 * Legends that two keys share can be settled only after that, so the passes must keep their order.
 * Results gather in one KeyBinding per layout key, matched by index, and the notes on unbound and
 * doubly bound keys are written from them at the end.
 */
#include "layoutbinding.h"

#include "layoutreader.h"
#include "legendtable.h"

#include "keymap/keytable.h"
#include "keymap/zonelist.h"
#include "platform/utf8.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <optional>

namespace layout {

namespace {

struct Named
{
    int code = 0;
    bool locked = false;
};

std::optional<Named> entryNamed(const std::string &legend)
{
    constexpr std::string_view lockedSuffix = " locked";
    std::string_view name = legend;
    bool locked = false;
    // The name must be longer than the suffix, so a legend of just " locked" is looked up whole
    // and not as an empty name.
    if (name.size() > lockedSuffix.size()
        && name.substr(name.size() - lockedSuffix.size()) == lockedSuffix) {
        name.remove_suffix(lockedSuffix.size());
        locked = true;
    }
    const std::optional<int> code = keymap::keyCodeByName(name);
    if (!code)
        return std::nullopt;
    return Named {*code, locked};
}

int code(std::string_view name)
{
    // value() throws std::bad_optional_access for a name the table lacks, so this is for names
    // known to be in it, such as the literals below.
    return keymap::keyCodeByName(name).value();
}

bool isOneCharacter(const std::string &legend)
{
    // Counts decoded characters, not bytes: "α" takes two bytes in UTF-8 yet is one character.
    return platform::decodeUtf8(legend).size() == 1;
}

// What a key's legends say it sends (rule 2 of the header).
LegendMeaning meaningOfKey(const LayoutKey &key)
{
    struct Legend
    {
        int row = 0; // 0 top, 1 centre, 2 bottom, 3 front
        std::string text;
    };
    std::vector<Legend> face, front;
    for (int p = 0; p < LegendPositions; ++p) {
        std::string text = normalizeLegend(key.legends[std::size_t(p)]);
        // p / 3 gives the row: positions 0 to 8 fall in rows 0 to 2, the front's 9 to 11 in row 3.
        // Legends that normalize to nothing are dropped, so they can't count as a second legend.
        if (!text.empty())
            (p < FrontLeft ? face : front).push_back({p / 3, std::move(text)});
    }
    if (face.size() >= 2) {
        // Any two face legends may form the pair, wherever they stand, and the first pair found
        // settles the key at once, so further legends can't make it ambiguous.
        for (std::size_t a = 0; a < face.size(); ++a) {
            for (std::size_t b = a + 1; b < face.size(); ++b) {
                if (const std::optional<int> paired = pairedKey(face[a].text, face[b].text))
                    return {LegendMeaning::Key, *paired, 0, false};
            }
        }
        std::string joined;
        for (const Legend &legend : face)
            joined += (joined.empty() ? "" : " ") + legend.text;
        // The face is read in position order, so "Caps" above "Lock" is tried as "Caps Lock". If
        // that names nothing, the legends are taken one by one below.
        const LegendMeaning together = meaningOf(joined);
        if (together.names())
            return together;
    }
    bool several = false;
    for (const std::vector<Legend> *legends : {&face, &front}) {
        struct Naming
        {
            int row;
            LegendMeaning meaning;
        };
        std::vector<Naming> naming;
        bool allOneCharacter = true;
        for (const Legend &legend : *legends) {
            const LegendMeaning meaning = meaningOf(legend.text);
            // Kept across face and front, so that a key none of whose legends settles it can still
            // be reported as naming two keys.
            several = several || meaning.kind == LegendMeaning::Several;
            if (!meaning.names())
                continue;
            naming.push_back({legend.row, meaning});
            allOneCharacter = allOneCharacter && isOneCharacter(legend.text);
        }
        // The front gets its turn only through this line, when no face legend names a key.
        if (naming.empty())
            continue;
        // Of two characters the lower is the one typed without Shift; of two names the upper
        // is the key's own, the lower a layer's.
        int row = naming[0].row;
        // "<" in row 0 over "." in row 2 takes row 2, as both are one character; "Delete" over
        // "Insert" takes row 0. One longer name among the naming legends is enough to choose the
        // upper row.
        for (const Naming &n : naming)
            row = allOneCharacter ? std::max(row, n.row) : std::min(row, n.row);
        std::optional<LegendMeaning> chosen;
        for (const Naming &n : naming) {
            if (n.row != row)
                continue;
            // Legends side by side in the chosen row must agree: a repeated meaning is accepted,
            // two different ones leave the key undecided.
            if (chosen && !(*chosen == n.meaning))
                return {LegendMeaning::Several, 0, 0, false};
            chosen = n.meaning;
        }
        return *chosen;
    }
    return {several ? LegendMeaning::Several : LegendMeaning::Nothing, 0, 0, false};
}

bool isBlank(const LayoutKey &key)
{
    return std::all_of(key.legends.begin(), key.legends.end(),
                       [](const std::string &legend) { return normalizeLegend(legend).empty(); });
}

double centreX(const UnitRect &r)
{
    return r.x + r.w / 2;
}

double centreY(const UnitRect &r)
{
    return r.y + r.h / 2;
}

// Keys closer than this, in key units, are neighbours in one cluster.
constexpr double Touching = 0.05;

bool touch(const UnitRect &a, const UnitRect &b)
{
    // Both axes must pass, so keys that meet at a corner touch too. On the x axis a key ending at
    // 1 reaches one starting at 1.04 but not one starting at 1.06.
    return a.x < b.x + b.w + Touching && b.x < a.x + a.w + Touching && a.y < b.y + b.h + Touching
        && b.y < a.y + a.h + Touching;
}

// The clusters of the keys `keys` (indices into `boxes`): keys that touch, and the keys that
// touch them. Each key's cluster is named by its first key.
std::vector<std::size_t> clustersOf(const std::vector<UnitRect> &boxes,
                                    const std::vector<std::size_t> &keys)
{
    // A union-find over all boxes; a key outside `keys` is joined to nothing and stays a cluster
    // of its own.
    std::vector<std::size_t> parent(boxes.size());
    std::iota(parent.begin(), parent.end(), std::size_t(0));
    const auto root = [&](std::size_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    // Swept from left to right: a key is compared only with those that start before it ends.
    std::vector<std::size_t> order = keys;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return boxes[a].x < boxes[b].x; });
    for (std::size_t k = 0; k < order.size(); ++k) {
        const UnitRect &a = boxes[order[k]];
        for (std::size_t m = k + 1; m < order.size(); ++m) {
            const UnitRect &b = boxes[order[m]];
            // The order is by left edge, so once one key starts too far right, the rest do too.
            if (b.x > a.x + a.w + Touching)
                break;
            if (touch(a, b)) {
                const std::size_t ra = root(order[k]), rb = root(order[m]);
                // The smaller index becomes the root, which is what makes a cluster's name its
                // first key in the layout.
                parent[std::max(ra, rb)] = std::min(ra, rb);
            }
        }
    }
    std::vector<std::size_t> cluster(boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i)
        cluster[i] = root(i);
    return cluster;
}

// Keys whose caps overlap (by more than a sliver, so that keys meeting at a rounded edge do
// not count), as "A" and "B"; a rotated key is compared with keys turned alike.
std::vector<std::string> overlaps(const KeyboardLayout &layout, const std::vector<UnitRect> &boxes,
                                  const std::vector<std::size_t> &keys)
{
    constexpr double Sliver = 0.05;
    const auto rectsOf = [&](const LayoutKey &key) {
        std::vector<UnitRect> rects {key.rect};
        if (key.hasSecondRect)
            rects.push_back(key.secondRect);
        return rects;
    };
    const auto overlap = [&](const UnitRect &a, const UnitRect &b) {
        return a.x < b.x + b.w - Sliver && b.x < a.x + a.w - Sliver && a.y < b.y + b.h - Sliver
            && b.y < a.y + a.h - Sliver;
    };
    std::vector<std::size_t> order = keys;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return boxes[a].x < boxes[b].x; });
    std::vector<std::pair<std::size_t, std::size_t>> found;
    for (std::size_t k = 0; k < order.size(); ++k) {
        for (std::size_t m = k + 1; m < order.size(); ++m) {
            const std::size_t i = order[k], j = order[m];
            if (boxes[j].x > boxes[i].x + boxes[i].w)
                break;
            const LayoutKey &a = layout.keys[i], &b = layout.keys[j];
            // The rectangles below are compared as they lie before turning, which holds only if
            // both keys share one frame: the same rotation and, unless it is 0, the same centre.
            // The boxes are a cheap first test.
            if (!overlap(boxes[i], boxes[j]) || a.rotation != b.rotation
                || (a.rotation != 0 && (a.rotationX != b.rotationX || a.rotationY != b.rotationY)))
                continue;
            bool any = false;
            // The box of an L-shaped key takes in a corner the key does not cover, so the
            // rectangles themselves decide.
            for (const UnitRect &ra : rectsOf(a))
                for (const UnitRect &rb : rectsOf(b))
                    any = any || overlap(ra, rb);
            if (any)
                found.emplace_back(std::min(i, j), std::max(i, j));
        }
    }
    // The sweep finds pairs by left edge; sorting puts them in layout order for the note.
    std::sort(found.begin(), found.end());
    std::vector<std::string> text;
    for (const auto &[i, j] : found)
        text.push_back(quotedLegends(layout.keys[i]) + " and " + quotedLegends(layout.keys[j]));
    return text;
}

UnitRect united(const UnitRect &a, const UnitRect &b)
{
    const double left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const double right = std::max(a.x + a.w, b.x + b.w), bottom = std::max(a.y + a.h, b.y + b.h);
    return {left, top, right - left, bottom - top};
}

bool isDigit(int keyCode)
{
    // Holds as long as the table keeps 1 to 9 and then 0 in ten consecutive codes; digitOf needs
    // the same.
    return keyCode >= code("KBD_1") && keyCode <= code("KBD_0");
}

int digitOf(int keyCode)
{
    // KBD_1 gives 1; KBD_0, nine codes further on, gives 10 % 10 = 0.
    return (keyCode - code("KBD_1") + 1) % 10;
}

} // namespace

std::string quotedLegends(const LayoutKey &key)
{
    std::string text;
    for (const std::string &legend : key.legends) {
        if (legend.empty())
            continue;
        std::string shown;
        for (const char c : legend)
            shown += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        text += (text.empty() ? "\"" : " \"") + shown + "\"";
    }
    return text.empty() ? "(blank)" : text;
}

std::string listOfKeys(const std::vector<std::string> &keys)
{
    constexpr std::size_t Shown = 10;
    std::string text;
    for (std::size_t i = 0; i < keys.size() && i < Shown; ++i)
        text += (i ? ", " : "") + keys[i];
    // Twelve keys show as the first ten and " and 2 more".
    if (keys.size() > Shown)
        text += " and " + std::to_string(keys.size() - Shown) + " more";
    return text;
}

const char *noneReasonText(NoneReason reason)
{
    switch (reason) {
    case NoneReason::NoEntry:
        return "no entry in the key list";
    case NoneReason::TwoKeys:
        return "its legends name two keys";
    case NoneReason::NamesNoKey:
        break;
    }
    return "its legends name no key";
}

LayoutBinding bindLayout(const KeyboardLayout &layout, const BindingOptions &options,
                         const std::string &name)
{
    const std::size_t count = layout.keys.size();
    LayoutBinding result;
    result.keys.resize(count);
    std::vector<LegendMeaning> meanings(count);
    std::vector<UnitRect> boxes(count);
    std::vector<std::size_t> keys; // those that can be bound: not decals, not ghosts

    // Rule 1, and what the legends of every other key say.
    for (std::size_t i = 0; i < count; ++i) {
        const LayoutKey &key = layout.keys[i];
        KeyBinding &binding = result.keys[i];
        // These keys keep a default box and stay out of `keys`, so a pass that uses boxes must go
        // by `keys` and not by the whole layout.
        if (key.decal || key.ghost) {
            binding.source = BindingSource::NotAKey;
            continue;
        }
        boxes[i] = boundingBox(key);
        keys.push_back(i);
        for (int p = 0; p < LegendPositions; ++p) {
            const std::optional<Named> named = entryNamed(key.legends[std::size_t(p)]);
            if (!named)
                continue;
            if (named->code == keymap::PlaceholderCode)
                throw LayoutError(name + ": row " + std::to_string(key.row) + ", " + key.describe()
                                  + ": " + keymap::keyName(named->code)
                                  + " is the key list's placeholder, not a key");
            // The first position that names an entry wins, and the later legends are not looked
            // at.
            binding = {named->code, named->locked, BindingSource::Named, NoneReason::NamesNoKey, p};
            break;
        }
        if (binding.source != BindingSource::Named)
            meanings[i] = meaningOfKey(key);
    }

    if (keys.empty() && count > 0)
        result.notes.push_back("note: the layout has only decals and ghosts; no key is bound");
    const std::vector<std::string> overlapping = overlaps(layout, boxes, keys);
    if (!overlapping.empty())
        result.notes.push_back("note: keys that overlap, each bound on what the later one leaves: "
                               + listOfKeys(overlapping));
    const std::vector<std::size_t> cluster = clustersOf(boxes, keys);
    std::map<std::size_t, UnitRect> clusterBox;
    for (const std::size_t i : keys) {
        const auto found = clusterBox.find(cluster[i]);
        if (found == clusterBox.end())
            clusterBox.emplace(cluster[i], boxes[i]);
        else
            found->second = united(found->second, boxes[i]);
    }

    // The keypad: the clusters holding Num Lock, a keypad pair or digits laid out as a keypad
    // (one three more or less than the one above or below it).
    const auto keyCodeOf = [&](std::size_t i) {
        // A twin gives 0 here: which of its two codes applies depends on the keypad search that
        // calls this, so it can't serve as evidence for it.
        return result.keys[i].source == BindingSource::Named ? result.keys[i].code
            : meanings[i].kind == LegendMeaning::Key         ? meanings[i].code
                                                             : 0;
    };
    const auto loneDigit = [&](std::size_t i) {
        return meanings[i].kind == LegendMeaning::Twin && isDigit(meanings[i].code);
    };
    std::map<std::size_t, std::optional<UnitRect>> seeds; // by cluster
    for (const std::size_t i : keys) {
        const int c = keyCodeOf(i);
        bool seed = c == code("KBD_numlock") || (c >= code("KBD_kp1") && c <= code("KBD_kpperiod"));
        for (std::size_t k = 0; !seed && loneDigit(i) && k < keys.size(); ++k) {
            const std::size_t j = keys[k];
            if (j == i || !loneDigit(j) || cluster[j] != cluster[i])
                continue;
            const int apart = digitOf(meanings[i].code) - digitOf(meanings[j].code);
            const UnitRect &a = boxes[i], &b = boxes[j];
            // Stacked means a vertical gap under half a unit with b's centre inside a's width. "7"
            // at y = 0 above "4" at y = 1 has a gap of 0 and the digits differ by 3, so both
            // become seeds; neighbours in a digit row are not stacked.
            const bool stacked
                = (std::abs(b.y - (a.y + a.h)) < 0.5 || std::abs(a.y - (b.y + b.h)) < 0.5)
                && centreX(b) > a.x && centreX(b) < a.x + a.w;
            seed = stacked && (apart == 3 || apart == -3);
        }
        if (!seed)
            continue;
        std::optional<UnitRect> &area = seeds[cluster[i]];
        // The area grows by seed keys alone, not by the whole cluster; inKeypad measures from it
        // when the cluster holds letters as well.
        area = area ? united(*area, boxes[i]) : boxes[i];
    }
    std::map<std::size_t, bool> mainBlockToo; // a keypad cluster that holds letters as well
    for (const std::size_t i : keys) {
        const int c = keyCodeOf(i);
        if (seeds.count(cluster[i]) && c >= code("KBD_q") && c <= code("KBD_m"))
            mainBlockToo[cluster[i]] = true;
    }
    const auto inKeypad = [&](std::size_t i) {
        const auto found = seeds.find(cluster[i]);
        if (found == seeds.end())
            return false;
        // operator[] adds false for a cluster without letters, and such a cluster is keypad as a
        // whole.
        if (!mainBlockToo[cluster[i]])
            return true;
        // Joined to the main block: the keys around those that make it a keypad.
        const UnitRect &area = *found->second;
        constexpr double Around = 1.1;
        // Centres are tested: with an area from x = 15 to 18, a "+" centred at 18.5 is in (below
        // 19.1) and an Enter centred at 13.6 is out (not above 13.9).
        return centreX(boxes[i]) > area.x - Around && centreX(boxes[i]) < area.x + area.w + Around
            && centreY(boxes[i]) > area.y - Around && centreY(boxes[i]) < area.y + area.h + Around;
    };

    // Left and right twins by their side of their block.
    std::map<std::pair<std::size_t, int>, std::vector<std::size_t>> sidedKeys;
    for (const std::size_t i : keys) {
        if (meanings[i].kind == LegendMeaning::Twin && meanings[i].sided)
            sidedKeys[{cluster[i], meanings[i].code}].push_back(i);
    }
    std::vector<bool> onTheRight(count, false);
    for (auto &[group, members] : sidedKeys) {
        std::stable_sort(members.begin(), members.end(), [&](std::size_t a, std::size_t b) {
            return centreX(boxes[a]) < centreX(boxes[b]);
        });
        const UnitRect &block = clusterBox[group.first];
        for (std::size_t m = 0; m < members.size(); ++m) {
            const bool rightHalf = centreX(boxes[members[m]]) > centreX(block) + 1e-9;
            // With two or more, the outermost are left and right wherever the middle lies: Ctrl
            // centred at 0.6 and 6.5 in a block centred on 7.5 gives one of each. A lone key, or
            // one in between, goes by its half, and one exactly in the middle is left.
            onTheRight[members[m]] = members.size() >= 2 && m == 0 ? false
                : members.size() >= 2 && m + 1 == members.size()   ? true
                                                                   : rightHalf;
        }
    }

    // The bottom row: no key below.
    const auto onBottomRow = [&](std::size_t i) {
        const UnitRect &a = boxes[i];
        // Keys of every cluster count, but only those that share some width with this one; a lower
        // arrow key off to the side does not matter.
        return std::none_of(keys.begin(), keys.end(), [&](std::size_t j) {
            const UnitRect &b = boxes[j];
            return j != i && b.y >= a.y + a.h - Touching && b.x < a.x + a.w - Touching
                && a.x < b.x + b.w - Touching;
        });
    };

    for (const std::size_t i : keys) {
        KeyBinding &binding = result.keys[i];
        if (binding.source == BindingSource::Named)
            continue;
        const LegendMeaning &meaning = meanings[i];
        int found = 0;
        switch (meaning.kind) {
        case LegendMeaning::Key:
            found = meaning.code;
            break;
        case LegendMeaning::Twin:
            // For a sided twin `code` is the left key and `twin` the right; for the others `code`
            // is the main block's and `twin` the keypad's.
            found = meaning.sided ? (onTheRight[i] ? meaning.twin : meaning.code)
                : inKeypad(i)     ? meaning.twin
                                  : meaning.code;
            break;
        case LegendMeaning::NoEntry:
            // `found` stays 0, so the source remains Unknown and the notes go by this reason.
            binding.reason = NoneReason::NoEntry;
            break;
        case LegendMeaning::Several:
            binding.reason = NoneReason::TwoKeys;
            break;
        case LegendMeaning::Nothing:
            // The blank test is needed because Nothing also covers legends that name no key, such
            // as a layer's label. The width is that of the first rectangle before any turn.
            if (isBlank(layout.keys[i]) && layout.keys[i].rect.w >= 2 && onBottomRow(i))
                found = code("KBD_space");
            break;
        }
        if (found) {
            binding.code = found;
            // The option reaches only codes found from legends; a key bound by an entry's name
            // carries its own lock and was skipped above.
            binding.locked = options.lockModifiers && isModifier(found);
            binding.source = BindingSource::Legends;
        }
    }

    std::map<NoneReason, std::vector<std::string>> none;
    std::map<int, std::vector<std::size_t>> keysOfCode;
    for (std::size_t i = 0; i < count; ++i) {
        const KeyBinding &binding = result.keys[i];
        if (binding.source == BindingSource::Unknown)
            none[binding.reason].push_back(quotedLegends(layout.keys[i]));
        else if (binding.source != BindingSource::NotAKey)
            keysOfCode[binding.code].push_back(i);
    }
    // The array sets the order of the notes, which is not the enum order that walking `none` would
    // give.
    const std::pair<NoneReason, const char *> noteOf[] = {
        {NoneReason::NoEntry, "keys with no entry in the key list"},
        {NoneReason::NamesNoKey, "keys whose legends name no key"},
        {NoneReason::TwoKeys, "keys whose legends name two keys"},
    };
    for (const auto &[reason, text] : noteOf) {
        if (none.count(reason))
            result.notes.push_back(std::string("note: ") + text
                                   + ", left None: " + listOfKeys(none[reason]));
    }
    for (const auto &[keyCode, bound] : keysOfCode) {
        // Code 0 gets no note, however many keys are bound to it.
        if (bound.size() < 2 || keyCode == 0)
            continue;
        std::vector<std::string> which;
        for (const std::size_t i : bound)
            which.push_back(quotedLegends(layout.keys[i]));
        result.notes.push_back("note: " + keymap::keyName(keyCode) + " is bound to "
                               + std::to_string(bound.size()) + " keys: " + listOfKeys(which));
    }
    return result;
}

} // namespace layout
