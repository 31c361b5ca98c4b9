#pragma once

#include <QFont>
#include <QString>

// The form names the Windows families it was laid out in ("MS Sans Serif", "Courier New").
// Where such a family is not installed, Qt looks for a replacement each time a font asks for
// it: a fallback search in which fontconfig sorts every installed font, before the first frame.
// Each family has a metric-compatible stand-in from Debian's fonts-liberation, which is what Qt
// draws it with anyway through the substitution registered here; a font that asks for the
// stand-in itself is drawn the same, without the search. On Windows the families are the
// system's own and stay as the form names them.
namespace ui {

// Registers each stand-in as Qt's substitute for its family, so that any font still naming a
// missing family is drawn with the stand-in as well.
void registerStandInFamilies();

// The family that draws `family`: its stand-in where `family` is missing and the stand-in is
// installed, otherwise `family` itself (always on Windows, and for any other family).
QString drawnFamily(const QString &family);

// `font` asking for the family that draws it, all else kept.
QFont withDrawnFamily(QFont font);

} // namespace ui
