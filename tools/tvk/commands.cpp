#include "commands.h"

namespace tvk {

std::span<const Command *const> commands()
{
    static const Command *const all[]
        = { &KeysCommand,
            &BuildCommand,
            &ExtractCommand,
            &InfoCommand,
            &ZonesCommand,
            &PreviewCommand,
            &CheckCommand,
            &DiffCommand,
            &PaintCommand,
            &DetectCommand,
            &AtCommand,
            &ConvertCommand,
#if TOVRIK_TVK_LAYOUT
            &LayoutCommand,
#endif
          };
    return all;
}

} // namespace tvk
