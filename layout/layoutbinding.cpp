#include "layoutbinding.h"

#include "legendtable.h"

#include "keymap/keytable.h"
#include "keymap/zonelist.h"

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

std::vector<std::string> normalizedLegends(const LayoutKey &key)
{
    std::vector<std::string> legends;
    for (const std::string &legend : key.legends) {
        std::string normalized = normalizeLegend(legend);
        if (!normalized.empty())
            legends.push_back(std::move(normalized));
    }
    return legends;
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

LayoutBinding bindLayout(const KeyboardLayout &layout, const BindingOptions &options)
{
    LayoutBinding result;
    result.keys.resize(layout.keys.size());
    std::vector<bool> taken(keymap::KeyCount, false);
    std::vector<std::size_t> twinKeys;
    std::vector<TwinKeys> twinsOfKey(layout.keys.size());

    const auto bind = [&](std::size_t i, int code, bool locked, BindingSource source) {
        result.keys[i].code = code;
        result.keys[i].locked = locked;
        result.keys[i].source = source;
        taken[std::size_t(code)] = true;
    };
    const auto lockFor = [&](int code) { return options.lockModifiers && isModifier(code); };

    for (std::size_t i = 0; i < layout.keys.size(); ++i) {
        const LayoutKey &key = layout.keys[i];
        if (key.decal || key.ghost) {
            result.keys[i].source = BindingSource::NotAKey;
            continue;
        }
        std::optional<Named> named;
        for (int p = 0; p < LegendPositions && !named; ++p) {
            named = entryNamed(key.legends[std::size_t(p)]);
            if (named)
                result.keys[i].namingLegend = p;
        }
        if (named) {
            bind(i, named->code, named->locked, BindingSource::Named);
            continue;
        }
        const std::vector<std::string> legends = normalizedLegends(key);
        std::optional<int> code = keyNamedBy(legends);
        if (!code && legends.empty() && key.rect.w >= 3)
            code = keymap::keyCodeByName("KBD_space");
        if (code) {
            bind(i, *code, lockFor(*code), BindingSource::Legends);
            continue;
        }
        if (legends.size() == 1) {
            if (const std::optional<TwinKeys> twins = twinKeysOf(legends[0])) {
                twinsOfKey[i] = *twins;
                twinKeys.push_back(i);
            }
        }
    }

    // Left to right, so that the main block's keys come before the keypad's and the left
    // modifiers before the right ones.
    std::stable_sort(twinKeys.begin(), twinKeys.end(), [&](std::size_t a, std::size_t b) {
        const UnitRect &ra = layout.keys[a].rect, &rb = layout.keys[b].rect;
        return ra.x != rb.x ? ra.x < rb.x : ra.y < rb.y;
    });
    for (const std::size_t i : twinKeys) {
        const TwinKeys twins = twinsOfKey[i];
        const int code = taken[std::size_t(twins.first)] ? twins.second : twins.first;
        bind(i, code, lockFor(code), BindingSource::Legends);
    }

    std::string unknown;
    std::map<int, std::vector<std::size_t>> keysOfCode;
    for (std::size_t i = 0; i < layout.keys.size(); ++i) {
        const KeyBinding &binding = result.keys[i];
        if (binding.source == BindingSource::Unknown)
            unknown += (unknown.empty() ? "" : ", ") + quotedLegends(layout.keys[i]);
        else if (binding.source != BindingSource::NotAKey)
            keysOfCode[binding.code].push_back(i);
    }
    if (!unknown.empty())
        result.notes.push_back("note: keys with no entry in the key list, left None: " + unknown);
    for (const auto &[code, keys] : keysOfCode) {
        if (keys.size() < 2 || code == 0)
            continue;
        std::string which;
        for (const std::size_t i : keys)
            which += (which.empty() ? "" : ", ") + quotedLegends(layout.keys[i]);
        result.notes.push_back("note: " + keymap::keyName(code) + " is bound to "
                               + std::to_string(keys.size()) + " keys: " + which);
    }
    return result;
}

} // namespace layout
