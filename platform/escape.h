#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Bytes from outside (a file's name, a file's content, a word of a command line) as a message
// shows them, so that nothing in them can act on a terminal, hide or reorder the text around
// them, or pass for something else: the one escaper of every message.
namespace platform {

inline constexpr std::size_t NoExcerptLimit = std::string_view::npos;

// `bytes` with control characters as \t, \n, \r and \xHH (ESC is \x1B), bytes that are not UTF-8
// as \xHH, and characters that a terminal acts on or does not show as \uHHHH or \UHHHHHHHH: C1
// controls, the marks that reorder or hide text (U+061C, U+200B-U+200F, U+2028-U+202E,
// U+2060-U+2069, U+FEFF) and the tag characters U+E0000-U+E007F. Other text stays as it is.
// At most `limit` characters are shown, an escape counting as the characters it takes, "..."
// included when the text is cut (or when `more` says the bytes are only the start of what is
// meant). `quoted` also escapes " and \, for a text shown between quotes. Goes through no more
// of `bytes` than it shows.
std::string excerpt(std::string_view bytes, std::size_t limit = NoExcerptLimit, bool quoted = false,
                    bool more = false);

} // namespace platform
