#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The key table: the fixed vocabulary of keys and emulator actions a toolbar pixel can be bound
// to. An entry's position is its key code; the key list shows the entries in code order.
namespace keymap {

constexpr int KeyCount = 113; // codes 0 to 112
constexpr int LastKeyEntry = 99; // codes 1 to 99 are keyboard keys
constexpr int PlaceholderCode = 100;

// All entry texts, code order.
const std::array<std::string, KeyCount> &keyTable();

// The entry text for `code`; throws platform::ListIndexError for a code outside 0 to 112.
const std::string &keyEntryText(int code);

// A key's name: the entry text up to its padding or comment ("KBD_esc", "KBD_NT"), "None" for
// code 0, "code N" for a code without an entry. Messages, zone files and layouts name keys so.
std::string keyName(int code);

// The code of the entry whose name (keyName: "KBD_esc", "KBD_CCI", "None") is `name`, in any
// case ("KBD_ESC", "none"); no value for any other text.
std::optional<int> keyCodeByName(std::string_view name);

// The names closest to `name`, which names no key, for a message's "did you mean": those a few
// letters away, in any case and with or without the "KBD_" that every key's name starts with;
// the closest first, at most three. None when no name is close.
std::vector<std::string> nearestKeyNames(std::string_view name);

// A key cell: bits 0-6 the key code, bit 7 the lock flag.
constexpr std::uint8_t LockFlag = 0x80;
constexpr std::uint8_t CodeMask = 0x7F;

constexpr std::uint8_t makeKeyCell(int code, bool locked)
{
    return static_cast<std::uint8_t>((code & CodeMask) | (locked ? LockFlag : 0));
}
constexpr int keyCellCode(std::uint8_t cell)
{
    return cell & CodeMask;
}
constexpr bool keyCellLocked(std::uint8_t cell)
{
    return (cell & LockFlag) != 0;
}
constexpr bool hasKeyEntry(int code)
{
    return code >= 0 && code < KeyCount;
}

} // namespace keymap
