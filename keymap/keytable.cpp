#include "keytable.h"

#include "platform/errors.h"

#include <functional>
#include <map>

namespace keymap {

namespace {

// Names of the keyboard keys, codes 1 to 99; their entry texts are built from these.
// clang-format off
constexpr const char *KeyNames[LastKeyEntry] = {
    /*  1 */ "KBD_1", "KBD_2", "KBD_3", "KBD_4", "KBD_5", "KBD_6", "KBD_7", "KBD_8", "KBD_9", "KBD_0",
    /* 11 */ "KBD_q", "KBD_w", "KBD_e", "KBD_r", "KBD_t", "KBD_y", "KBD_u", "KBD_i", "KBD_o", "KBD_p",
    /* 21 */ "KBD_a", "KBD_s", "KBD_d", "KBD_f", "KBD_g", "KBD_h", "KBD_j", "KBD_k", "KBD_l",
    /* 30 */ "KBD_z", "KBD_x", "KBD_c", "KBD_v", "KBD_b", "KBD_n", "KBD_m",
    /* 37 */ "KBD_f1", "KBD_f2", "KBD_f3", "KBD_f4", "KBD_f5", "KBD_f6", "KBD_f7", "KBD_f8",
             "KBD_f9", "KBD_f10", "KBD_f11", "KBD_f12",
    /* 49 */ "KBD_esc", "KBD_tab", "KBD_backspace", "KBD_enter", "KBD_space",
    /* 54 */ "KBD_leftalt", "KBD_rightalt", "KBD_leftctrl", "KBD_rightctrl", "KBD_leftshift",
             "KBD_rightshift",
    /* 60 */ "KBD_capslock", "KBD_scrolllock", "KBD_numlock",
    /* 63 */ "KBD_grave", "KBD_minus", "KBD_equals", "KBD_backslash", "KBD_leftbracket",
             "KBD_rightbracket", "KBD_semicolon", "KBD_quote", "KBD_period", "KBD_comma",
             "KBD_slash",
    /* 74 */ "KBD_insert", "KBD_home", "KBD_pageup", "KBD_delete", "KBD_end", "KBD_pagedown",
    /* 80 */ "KBD_left", "KBD_up", "KBD_down", "KBD_right",
    /* 84 */ "KBD_kp1", "KBD_kp2", "KBD_kp3", "KBD_kp4", "KBD_kp5", "KBD_kp6", "KBD_kp7",
             "KBD_kp8", "KBD_kp9", "KBD_kp0",
    /* 94 */ "KBD_kpslash", "KBD_kpmultiply", "KBD_kpminus", "KBD_kpplus", "KBD_kpenter",
             "KBD_kpperiod",
};

// The placeholder that ends the keys, and the emulator actions, codes 100 to 112.
constexpr const char *ActionEntries[KeyCount - LastKeyEntry - 1] = {
    "KBD_LAST //Dummy - don't use",
    "KBD_CCI //cpu cycles inc",
    "KBD_CCD //cpu cycles dec",
    "KBD_IFS //frameskip inc",
    "KBD_DFS //frameskip dec",
    "KBD_RMC //mouse right button click",
    "KBD_MNC //mouse noclick mode",
    "KBD_NT //next toolbar",
    "KBD_PT //previous toolbar",
    "KBD_EXIT //exit tovrik",
    "KBD_LMC //left mouse click",
    "KBD_SC //scrollbar",
    "KBD_MMC //middle mouse click",
};
// clang-format on

// A key entry is its name padded with spaces to 17 characters, then its code, so that the codes
// line up in one column in a fixed-pitch list.
constexpr std::size_t KeyNameColumn = 17;

std::array<std::string, KeyCount> buildTable()
{
    std::array<std::string, KeyCount> table;
    table[0] = "None";
    for (int code = 1; code <= LastKeyEntry; ++code) {
        std::string text = KeyNames[code - 1];
        text.resize(KeyNameColumn, ' ');
        table[code] = text + std::to_string(code);
    }
    for (int code = PlaceholderCode; code < KeyCount; ++code)
        table[code] = ActionEntries[code - PlaceholderCode];
    return table;
}

} // namespace

const std::array<std::string, KeyCount> &keyTable()
{
    static const std::array<std::string, KeyCount> table = buildTable();
    return table;
}

const std::string &keyEntryText(int code)
{
    if (!hasKeyEntry(code))
        throw platform::ListIndexError(code);
    return keyTable()[static_cast<std::size_t>(code)];
}

std::string keyName(int code)
{
    if (code == 0)
        return "None";
    if (!hasKeyEntry(code))
        return "code " + std::to_string(code);
    const std::string &text = keyEntryText(code);
    const auto end = code < PlaceholderCode ? text.find(' ') : text.find(" //");
    return text.substr(0, end);
}

std::optional<int> keyCodeByName(std::string_view name)
{
    static const std::map<std::string, int, std::less<>> codes = [] {
        std::map<std::string, int, std::less<>> byName;
        for (int code = 0; code < KeyCount; ++code)
            byName.emplace(keyName(code), code);
        return byName;
    }();
    const auto found = codes.find(name);
    if (found == codes.end())
        return std::nullopt;
    return found->second;
}

} // namespace keymap
