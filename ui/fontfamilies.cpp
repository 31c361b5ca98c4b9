#include "fontfamilies.h"

#include <QFontDatabase>
#include <QStringList>

namespace ui {

namespace {

struct StandIn
{
    const char *family;
    const char *standIn;
};

constexpr StandIn StandIns[] = {
    {"MS Sans Serif", "Liberation Sans"},
    {"Courier New", "Liberation Mono"},
};

#ifndef Q_OS_WIN
// Qt lists a family that several foundries make once for each, as "Family [Foundry]".
bool listed(const QStringList &families, const QString &family)
{
    for (const QString &name : families)
        if (name.startsWith(family, Qt::CaseInsensitive)
            && (name.size() == family.size() || name.at(family.size()) == QLatin1Char(' ')))
            return true;
    return false;
}
#endif

} // namespace

void registerStandInFamilies()
{
    for (const StandIn &s : StandIns)
        QFont::insertSubstitution(QString::fromLatin1(s.family), QString::fromLatin1(s.standIn));
}

QString drawnFamily(const QString &family)
{
#ifndef Q_OS_WIN
    for (const StandIn &s : StandIns) {
        if (family.compare(QLatin1String(s.family), Qt::CaseInsensitive) != 0)
            continue;
        // The list of installed families, unlike QFontDatabase::hasFamily, asks fontconfig
        // for nothing: no alias resolution, which costs as much as a font's own set-up.
        const QStringList installed = QFontDatabase::families();
        const QString standIn = QString::fromLatin1(s.standIn);
        if (!listed(installed, family) && listed(installed, standIn))
            return standIn;
        break;
    }
#endif
    return family;
}

QFont withDrawnFamily(QFont font)
{
    QStringList families = font.families();
    bool changed = false;
    for (QString &family : families) {
        QString drawn = drawnFamily(family);
        if (drawn != family) {
            family = std::move(drawn);
            changed = true;
        }
    }
    if (changed)
        font.setFamilies(families);
    return font;
}

} // namespace ui
