/*
 * Drives the editor window through loading pictures and hovering over the map, then checks the
 * hint text, the message boxes, the picture and the map cells. A load test queues the dialog's
 * answer before it clicks Button1, because the click asks for the file at once. Message boxes pile
 * up in app.boxes until a test clears them. The hover tests write cells of KeyMap directly and
 * read them back through the hint.
 */
#include "form_fixture.h"

#include "image/bitmap.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <filesystem>
#include <fstream>

TEST_F(FormTest, LoadBitmapShowsThePictureAndWarnsAboutItsSize)
{
    // The width must be exactly 320, while the height only has an upper limit: 80 rows pass, 121
    // do not. A picture wrong in both, 640x480, warns about the width first. A warning does not
    // refuse the picture, which is still shown at its own size.
    const struct
    {
        int width, height;
        std::vector<QString> warnings;
    } cases[] = {
        {320, 120, {}},
        {320, 80, {}},
        {320, 121, {"Bitmap Height > 120!"}},
        {319, 100, {"Bitmap Width <> 320!"}},
        {640, 480, {"Bitmap Width <> 320!", "Bitmap Height > 120!"}},
    };
    // Render once before the first load, so that a load which reset the hint, the map or the
    // rectangle would be noticed below.
    selectKey(4);
    click(form->Button3);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        image::TBitmap picture(c.width, c.height, 8, {0x000000, 0xFFFFFF});
        picture.SetPixel(0, 0, 1);
        picture.SaveToFile(path("picture.bmp"));
        app.boxes.boxes.clear();
        app.dialogs.answer(qpath("picture.bmp"));
        click(form->Button1);

        EXPECT_EQ(form->Image1->Picture().Width(), c.width);
        EXPECT_EQ(form->Image1->Picture().Height(), c.height);
        EXPECT_EQ(form->Image1->size(), QSize(320, 120));
        EXPECT_EQ(app.boxes.texts(), c.warnings);
        for (const auto &box : app.boxes.boxes)
            EXPECT_EQ(box.kind, testing_support::Box::Warning);
        EXPECT_EQ(form->KeyHint->text(), "Rendered");
        // The rectangle starts at 149,31 in the window and the image at 9,9, so the rendered area
        // begins at cell 140,22.
        EXPECT_EQ(KeyMap[keymap::cellIndex(140, 22)], 4);
        EXPECT_EQ(form->Shape->Left(), 149);
    }
    EXPECT_EQ(app.dialogs.requests.back().filter, "Bitmap|*.bmp");
    EXPECT_EQ(app.dialogs.requests.back().kind, ui::FileDialogKind::Open);
    EXPECT_EQ(app.dialogs.requests[1].fileName, qpath("picture.bmp"));
}

TEST_F(FormTest, LoadBitmapKeepsThePictureWhenTheFileCannotBeRead)
{
    // Forty rows mark the good picture, so the height alone tells whether a failed load replaced
    // it.
    image::TBitmap picture(320, 40, 24);
    picture.SaveToFile(path("good.bmp"));
    app.dialogs.answer(qpath("good.bmp"));
    click(form->Button1);
    {
        std::ofstream(path("bad.bmp")) << "not a picture at all, just some text";
    }
    const struct
    {
        const char *file;
        QString message;
    } cases[] = {
        {"missing.bmp", "Cannot open file " + qpath("missing.bmp") + "."},
        {"bad.bmp", "Bitmap image is not valid."},
    };
    for (const auto &c : cases) {
        app.boxes.boxes.clear();
        app.dialogs.answer(qpath(c.file));
        click(form->Button1);
        EXPECT_EQ(app.boxes.texts(), std::vector<QString> {c.message});
        EXPECT_EQ(form->Image1->Picture().Height(), 40);
    }
    app.boxes.boxes.clear();
    app.dialogs.answer(std::nullopt);
    click(form->Button1);
    EXPECT_TRUE(app.boxes.boxes.empty());
    EXPECT_EQ(form->Image1->Picture().Height(), 40);
}

TEST_F(FormTest, HoverReadoutShowsPositionKeyAndLock)
{
    // Bit 0x80 of a cell is the lock and the rest is the key code: 0xB1 is 0x31 with the lock,
    // which reads as 49 Locked.
    const struct
    {
        int x, y;
        std::uint8_t cell;
        const char *text;
    } cases[] = {
        {5, 7, 0x00, "5:7 None"},
        {5, 7, 0x80, "5:7 None Locked"},
        {17, 3, 0x80, "17:3 None Locked"},
        {200, 45, 0x31, "200:45 KBD_esc          49"},
        {200, 45, 0xB1, "200:45 KBD_esc          49 Locked"},
        {0, 119, 0x6B, "0:119 KBD_NT //next toolbar"},
        {319, 119, 0xF0, "319:119 KBD_MMC //middle mouse click Locked"},
        {300, 100, 0x64, "300:100 KBD_LAST //Dummy - don't use"},
    };
    // An 80-row picture: the readout covers the whole area, below the picture as well.
    form->Image1->SetPicture(image::TBitmap(320, 80, 24));
    for (const auto &c : cases) {
        KeyMap[keymap::cellIndex(c.x, c.y)] = c.cell;
        // Come from a neighbouring column, so that the second hover is a real move even when two
        // cases share a cell. Column 0 has no left neighbour and uses column 1.
        hover(c.x == 0 ? 1 : c.x - 1, c.y);
        hover(c.x, c.y);
        EXPECT_EQ(form->KeyHint->text(), c.text);
    }
    EXPECT_TRUE(app.boxes.boxes.empty());
}

TEST_F(FormTest, HoverOverACodeWithoutEntryReportsEveryMoveAndKeepsTheText)
{
    // Both cells hold code 117, the second with the lock bit, but the list ends at 112. The hint
    // keeps the text from column 29, and the two moves add one box each.
    KeyMap[keymap::cellIndex(30, 40)] = 0x75;
    KeyMap[keymap::cellIndex(31, 40)] = 0xF5;
    hover(29, 40);
    hover(30, 40);
    hover(31, 40);
    EXPECT_EQ(form->KeyHint->text(), "29:40 None");
    EXPECT_EQ(app.boxes.texts(),
              (std::vector<QString> {"List index out of bounds (117)",
                                     "List index out of bounds (117)"}));
}

TEST_F(FormTest, HoverWhileAButtonIsHeldReadsOnlyInsideTheArea)
{
    KeyMap[keymap::cellIndex(310, 100)] = 0x31;
    // Qt keeps sending moves to the pressed widget while the button is down, so positions outside
    // the area arrive there too. The first ones past the edges are column 320 and row 120.
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, QPoint(9 + 310, 9 + 100));
    hover(310, 100);
    EXPECT_EQ(form->KeyHint->text(), "310:100 KBD_esc          49");
    for (const QPoint p : {QPoint(320, 100), QPoint(-1, 5), QPoint(5, 120), QPoint(400, 300)}) {
        hover(p.x(), p.y());
        EXPECT_EQ(form->KeyHint->text(), "310:100 KBD_esc          49");
    }
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, QPoint(409, 309));
    EXPECT_TRUE(app.boxes.boxes.empty());
}

// Load Bitmap remembers the last name; its folder is then removed, and the folder Qt's dialog
// shows holds a picture under that same name taken as relative. Return in the dialog loads
// neither: it fails on the remembered name, and the stand-in stays unread.
TEST_F(FormTest, LoadBitmapFailsOnTheRememberedNameNotOnAStandIn)
{
    image::TBitmap first(320, 40, 24);
    std::filesystem::create_directories(dir / "gone" / "dir");
    first.SaveToFile(path("gone/dir/x.bmp"));
    app.dialogs.answer(qpath("gone/dir/x.bmp"));
    click(form->Button1);
    ASSERT_EQ(form->Image1->Picture().Height(), 40);
    std::filesystem::remove_all(dir / "gone");

    const std::filesystem::path shown = dir / "shown";
    const std::filesystem::path standIn = shown / path("gone/dir/x.bmp").substr(1);
    std::filesystem::create_directories(standIn.parent_path());
    image::TBitmap(320, 100, 24).SaveToFile(standIn.string());
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(shown);

    // Qt's own dialog, confirmed with Return as it opens.
    ui::Application::instance().setFileDialogRunner(nullptr);
    // The click below stays inside the dialog's own event loop until it closes, so the key press
    // has to be queued beforehand.
    QTimer::singleShot(0, [] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
            QTest::keyClick(dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")),
                            Qt::Key_Return);
        else
            ADD_FAILURE() << "no dialog open";
    });
    app.boxes.boxes.clear();
    click(form->Button1);
    // Put back the scripted dialog and the working folder, as both are shared by the whole process
    // and would carry over into later tests.
    ui::Application::instance().setFileDialogRunner(&app.dialogs);
    std::filesystem::current_path(previous);

    EXPECT_EQ(app.boxes.texts(),
              std::vector<QString> {"Cannot open file " + qpath("gone/dir/x.bmp") + "."});
    EXPECT_EQ(form->Image1->Picture().Height(), 40);
}
