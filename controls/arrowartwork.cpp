#include "arrowartwork.h"

#include "kestgraphicbutton.h"
#include "platform/errors.h"

#include <QFile>

#include <string>

// The resource initialiser lives in the global namespace, and calling it keeps the artwork's
// object file in the program when the controls library is linked statically.
static void initArrowResources()
{
    Q_INIT_RESOURCE(arrows);
}

namespace {

platform::TBitmap loadStored(const char *name)
{
    QFile file(QStringLiteral(":/arrows/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        throw platform::InvalidGraphic();
    const QByteArray data = file.readAll();
    platform::TBitmap bitmap;
    bitmap.LoadFromMemory(reinterpret_cast<const std::uint8_t *>(data.constData()),
                          std::size_t(data.size()));
    return bitmap;
}

struct Artwork
{
    platform::TBitmap mask;
    platform::TBitmap up[4];
    platform::TBitmap down[4];
};

// Each picture is read once and handed to every button of its direction.
const Artwork &artwork()
{
    static const Artwork art = [] {
        initArrowResources();
        Artwork a;
        a.mask = loadStored("diamond-mask.bmp");
        const char *const names[] = {"up", "down", "left", "right"};
        for (int i = 0; i < 4; ++i) {
            const std::string base = std::string("arrow-") + names[i];
            a.up[i] = loadStored((base + ".bmp").c_str());
            a.down[i] = loadStored((base + "-pressed.bmp").c_str());
        }
        return a;
    }();
    return art;
}

} // namespace

void dressArrowButton(TKestGraphicButton &button, ArrowDirection direction)
{
    const Artwork &art = artwork();
    const auto i = static_cast<int>(direction);
    button.ButtonUp() = art.up[i];
    button.ButtonDown() = art.down[i];
    button.ButtonMouseOver() = platform::TBitmap();
    button.ButtonMask() = art.mask;
    button.SetSysCommand(TKestGraphicButton::scNone);
}
