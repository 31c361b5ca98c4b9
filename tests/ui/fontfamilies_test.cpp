#include "ui/fontfamilies.h"

#include <QFontDatabase>
#include <QRawFont>

#include <gtest/gtest.h>

namespace {

bool installed(const QString &family)
{
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

// The stand-ins are asked for only where they can draw: the form's families missing, the
// stand-ins there. A machine with the Windows fonts (or without fonts-liberation) keeps them.
bool standInsApply()
{
#ifdef _WIN32
    return false; // on Windows the form keeps the system's own families
#endif
    return !installed("MS Sans Serif") && !installed("Courier New") && installed("Liberation Sans")
        && installed("Liberation Mono");
}

TEST(DrawnFamily, TheFormsMissingWindowsFamiliesAskForTheirStandIns)
{
    if (!standInsApply())
        GTEST_SKIP() << "the Windows families are installed, or fonts-liberation is not";
    struct Case
    {
        const char *family;
        const char *drawn;
    };
    const Case cases[] = {
        {"MS Sans Serif", "Liberation Sans"},
        {"ms sans serif", "Liberation Sans"}, // families match without regard to case
        {"Courier New", "Liberation Mono"},
        {"COURIER NEW", "Liberation Mono"},
        {"Liberation Sans", "Liberation Sans"},
        {"DejaVu Sans", "DejaVu Sans"},
        // Only the form's families have stand-ins; any other missing one is Qt's to replace.
        {"Arial", "Arial"},
        {"MS Sans Serif Bold", "MS Sans Serif Bold"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ui::drawnFamily(c.family).toStdString(), c.drawn) << c.family;
}

TEST(DrawnFamily, OnWindowsTheFormKeepsItsOwnFamilies)
{
#ifndef _WIN32
    GTEST_SKIP() << "stand-ins are asked for elsewhere";
#endif
    for (const char *family : {"MS Sans Serif", "Courier New"})
        EXPECT_EQ(ui::drawnFamily(QString::fromLatin1(family)).toStdString(), family);
}

// The stand-in draws what the form's family drew through Qt's substitution, face for face.
TEST(DrawnFamily, DrawsTheSameFaceAsTheSubstitutedFamily)
{
    if (!standInsApply())
        GTEST_SKIP() << "the Windows families are installed, or fonts-liberation is not";
    ui::registerStandInFamilies();
    for (const char *family : {"MS Sans Serif", "Courier New"})
        for (const bool bold : {false, true}) {
            QFont named {QString::fromLatin1(family)};
            named.setPixelSize(11);
            named.setBold(bold);
            const QRawFont substituted = QRawFont::fromFont(named);
            const QRawFont drawn = QRawFont::fromFont(ui::withDrawnFamily(named));
            EXPECT_EQ(drawn.familyName().toLower(), substituted.familyName().toLower()) << family;
            EXPECT_EQ(drawn.styleName(), substituted.styleName()) << family << bold;
            EXPECT_EQ(drawn.pixelSize(), substituted.pixelSize()) << family << bold;
        }
}

TEST(DrawnFamily, AFontKeepsAllButItsFamily)
{
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(11);
    font.setBold(true);
    font.setItalic(true);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    const QFont drawn = ui::withDrawnFamily(font);
    EXPECT_EQ(drawn.family(), ui::drawnFamily(QStringLiteral("Courier New")));
    EXPECT_EQ(drawn.pixelSize(), 11);
    EXPECT_TRUE(drawn.bold());
    EXPECT_TRUE(drawn.italic());
    EXPECT_EQ(drawn.styleHint(), QFont::TypeWriter);
    EXPECT_TRUE(drawn.fixedPitch());

    // A font with no family of the form's is the same font, its resolved attributes too.
    QFont other(QStringLiteral("DejaVu Sans"));
    other.setPointSize(9);
    EXPECT_EQ(ui::withDrawnFamily(other), other);
    EXPECT_EQ(ui::withDrawnFamily(other).resolveMask(), other.resolveMask());
}

TEST(DrawnFamily, EveryFamilyOfAListIsReplaced)
{
    if (!standInsApply())
        GTEST_SKIP() << "the Windows families are installed, or fonts-liberation is not";
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Courier New")});
    EXPECT_EQ(ui::withDrawnFamily(font).families().join(", ").toStdString(),
              "Liberation Sans, DejaVu Sans, Liberation Mono");
}

} // namespace
