#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// UTF-8, the encoding of every text this program takes in and gives out: the one decoder of a
// sequence and the one encoder of a code point, for the readers of zone files and layouts and
// for the messages that show their bytes, and on them a whole text's code points for the
// legends, which are drawn character by character.
namespace platform {

// The length of the well-formed UTF-8 sequence at text[at] (shortest form, no surrogates, at
// most U+10FFFF), with its code point in `code`; 0 when the bytes there are not one.
std::size_t utf8Sequence(std::string_view text, std::size_t at, char32_t &code);

// Whether every byte of `text` belongs to a well-formed sequence.
bool isUtf8(std::string_view text);

// Appends the UTF-8 form of the code point `code` (at most U+10FFFF).
void appendUtf8(std::string &out, char32_t code);

// The code points of `text`; a byte that does not start a well-formed sequence gives U+FFFD.
std::u32string decodeUtf8(std::string_view text);

// The UTF-8 form of the code points of `text` (each at most U+10FFFF).
std::string encodeUtf8(std::u32string_view text);

#ifdef _WIN32
// UTF-8 and UTF-16, the encoding of the wide-character API that names, the command line and the
// console are handed over in on Windows; converted by the system, here and nowhere else.

// `text` as UTF-16; nothing when it is not valid UTF-8 (a name that no file can have).
std::optional<std::wstring> utf16FromUtf8(std::string_view text);

// `text` as UTF-16, with what is not valid UTF-8 as U+FFFD, as a terminal shows it.
std::wstring utf16FromUtf8Replacing(std::string_view text);

// `text` as UTF-8, with a lone surrogate as U+FFFD.
std::string utf8FromUtf16(std::wstring_view text);
#endif

} // namespace platform
