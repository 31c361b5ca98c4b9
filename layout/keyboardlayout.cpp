#include "keyboardlayout.h"

namespace layout {

const std::string &LayoutKey::firstLegend() const
{
    for (const std::string &legend : legends) {
        if (!legend.empty())
            return legend;
    }
    static const std::string none;
    return none;
}

std::string LayoutKey::describe() const
{
    const std::string &legend = firstLegend();
    if (legend.empty())
        return "key " + std::to_string(indexInRow);
    // A message is one line: a legend's own line breaks and tabs become spaces.
    std::string shown;
    for (const char c : legend)
        shown += (static_cast<unsigned char>(c) < 0x20) ? ' ' : c;
    return "key \"" + shown + "\"";
}

} // namespace layout
