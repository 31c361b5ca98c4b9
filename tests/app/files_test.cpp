/*
 * Drives the editor's main window by simulated clicks and checks what rendering, saving and
 * loading do to the global key map, to the files in a scratch folder and to the recorded boxes.
 * Each file dialog takes an answer queued before the click, and its request is recorded even when
 * the answer is a cancel, so the indexes into the requests depend on the order of the clicks.
 * Files are read back as raw bytes, which pins their layout as well as their content.
 */
#include "form_fixture.h"

#include "image/bitmap.h"
#include "platform/filestream.h"

#include <fstream>

namespace {

std::vector<std::uint8_t> bytesOf(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, so callers assert the size before they
    // index into it.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace

TEST_F(FormTest, RenderPaintsTheSelectedKeyUnderTheRectangle)
{
    const struct
    {
        const char *name;
        int code; // -1: nothing selected
        bool locked;
        // Cells are expected at the rectangle's position less 9 each way: left 149 and top 31 give
        // cell (140, 22), and 14 cells each way end at (153, 35). Left 329 gives column 320, the
        // first one beyond the 320 columns.
        QRect rect; // left, top, width, height of the rectangle
        bool rendered;
        // The key code, with 0x80 added when the lock box is checked: 112 is 0x70 and gives 0xF0.
        std::uint8_t cell; // at (140, 22)
    } cases[] = {
        {"stored layout", 7, false, {149, 31, 14, 14}, true, 7},
        {"None with Lock Key", 0, true, {149, 31, 14, 14}, true, 0x80},
        {"last entry with Lock Key", 112, true, {149, 31, 14, 14}, true, 0xF0},
        {"nothing selected", -1, false, {149, 31, 14, 14}, false, 0x33},
        {"right of the area", 7, false, {329, 31, 14, 14}, false, 0x33},
        {"no extent", 7, false, {149, 31, 0, 14}, false, 0x33},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A filler that no case paints, so that an untouched cell differs even from a painted key
        // 0. Map and hint are reset here because the cases share one form.
        KeyMap.fill(0x33);
        form->KeyHint->setText("None");
        if (c.code >= 0)
            selectKey(c.code);
        else
            form->KeyList->clearSelection();
        form->CB->setChecked(c.locked);
        form->Shape->SetBounds(c.rect.x(), c.rect.y(), c.rect.width(), c.rect.height());
        click(form->Button3);
        EXPECT_EQ(form->KeyHint->text(), c.rendered ? "Rendered" : "None");
        EXPECT_EQ(KeyMap[keymap::cellIndex(140, 22)], c.cell);
        if (c.rendered) {
            // The last painted cell, then its neighbours to the right and below, which have to
            // keep the filler.
            EXPECT_EQ(KeyMap[keymap::cellIndex(153, 35)], c.cell);
            EXPECT_EQ(KeyMap[keymap::cellIndex(154, 35)], 0x33);
            EXPECT_EQ(KeyMap[keymap::cellIndex(153, 36)], 0x33);
        }
    }
}

TEST_F(FormTest, SaveMapAndLoadMapGoThroughTheirDialogs)
{
    KeyMap[0] = 0x85;
    KeyMap[keymap::MapCells - 1] = 0x70;

    // No answer means a cancelled dialog; it still counts as requests[0], so two requests are
    // expected below.
    app.dialogs.answer(std::nullopt);
    click(form->Button2);
    app.dialogs.answer(qpath("kbd"));
    click(form->Button2);
    ASSERT_EQ(app.dialogs.requests.size(), 2u);
    const ui::FileDialogRequest &save = app.dialogs.requests[0];
    EXPECT_EQ(save.kind, ui::FileDialogKind::Save);
    EXPECT_EQ(save.filter, "");
    EXPECT_EQ(save.defaultSuffix, "map");
    EXPECT_EQ(save.fileName, "kbd.map");
    const std::vector<std::uint8_t> saved = bytesOf(path("kbd.map"));
    // 320 columns by 120 rows, one byte a cell, with no header.
    ASSERT_EQ(saved.size(), 38400u);
    EXPECT_EQ(saved[0], 0x85);
    EXPECT_EQ(saved[38399], 0x70);

    // A 10-byte map replaces cells 0 to 9 only.
    writeBytes(path("short.map"), std::vector<std::uint8_t>(10, 0x31));
    app.dialogs.answer(qpath("short.map"));
    click(form->Button4);
    const ui::FileDialogRequest &load = app.dialogs.requests[2];
    EXPECT_EQ(load.kind, ui::FileDialogKind::Open);
    EXPECT_EQ(load.filter, "Kbd Map File|*.map");
    EXPECT_EQ(load.defaultSuffix, "");
    EXPECT_EQ(load.fileName, "");
    EXPECT_EQ(KeyMap[0], 0x31);
    EXPECT_EQ(KeyMap[9], 0x31);
    // Still 0 from the fixture's SetUp, as the short file ends at cell 9.
    EXPECT_EQ(KeyMap[10], 0);
    EXPECT_EQ(KeyMap[keymap::MapCells - 1], 0x70);

    app.dialogs.answer(qpath("kbd.map"));
    click(form->Button4);
    // The load dialog now proposes the file loaded last, where the first load proposed nothing.
    EXPECT_EQ(app.dialogs.requests[3].fileName, qpath("short.map"));
    EXPECT_EQ(KeyMap[0], 0x85);
    // The full map was saved before the short load, so it brings back the 0 that 0x31 had
    // replaced.
    EXPECT_EQ(KeyMap[9], 0);
    EXPECT_EQ(form->KeyHint->text(), "None");
    EXPECT_TRUE(app.boxes.boxes.empty());
}

TEST_F(FormTest, FileFailuresReachTheErrorBoxAndTheWindowWorksOn)
{
    selectKey(9);
    click(form->Button3);

    app.dialogs.answer(qpath("missing.map"));
    click(form->Button4);
    app.dialogs.answer(qpath("no-folder/kbd.map"));
    click(form->Button2);
    EXPECT_EQ(app.boxes.texts(),
              (std::vector<QString> {"Cannot open file " + qpath("missing.map") + ".",
                                     "Cannot create file " + qpath("no-folder/kbd.map") + "."}));
    EXPECT_EQ(app.boxes.boxes[0].caption, "Tovrik Toolbar Editor");
    // The failed load has left the rendered cells as they were.
    EXPECT_EQ(KeyMap[keymap::cellIndex(140, 22)], 9);

    form->Shape->SetLeft(9);
    click(form->Button3);
    EXPECT_EQ(KeyMap[keymap::cellIndex(0, 22)], 9);
}

TEST_F(FormTest, SaveToolbarWritesThePictureRowsAndTheirKeyCells)
{
    click(form->Button5); // no picture: no dialog
    EXPECT_TRUE(app.dialogs.requests.empty());

    image::TBitmap picture(300, 20, 24);
    picture.SetPixel(0, 0, 0x0000FF);
    picture.SetPixel(1, 0, 0x00FF00);
    form->Image1->SetPicture(picture);
    // Row 19 is the last of the 20 picture rows and row 20 the first below them, whose cell has no
    // place in the file.
    KeyMap[keymap::cellIndex(5, 19)] = 0x85;
    KeyMap[keymap::cellIndex(5, 20)] = 0x44;

    app.dialogs.answer(std::nullopt);
    click(form->Button5);
    EXPECT_FALSE(std::filesystem::exists(path("bar.tvk")));

    app.dialogs.answer(qpath("bar"));
    click(form->Button5);
    const ui::FileDialogRequest &request = app.dialogs.requests[1];
    EXPECT_EQ(request.filter, "Tovrik Toolbar|*.tvk");
    EXPECT_EQ(request.defaultSuffix, "tvk");
    EXPECT_EQ(request.fileName, "");
    const std::vector<std::uint8_t> file = bytesOf(path("bar.tvk"));
    // Four bytes of height, lowest first, then for each row 640 bytes of pixels (320 of two bytes)
    // and 320 key cells: 19204 bytes in all.
    ASSERT_EQ(file.size(), 4u + 960u * 20u);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 4),
              (std::vector<std::uint8_t> {20, 0, 0, 0}));
    // Pixels are 5-6-5 bits, low byte first: red is 0xF800, green 0x07E0.
    EXPECT_EQ(file[4], 0x00); // red: 00 F8
    EXPECT_EQ(file[5], 0xF8);
    EXPECT_EQ(file[6], 0xE0); // green: E0 07
    EXPECT_EQ(file[7], 0x07);
    EXPECT_EQ(file[4 + 2 * 300], 0xFF); // beyond the picture's width: white
    // The key cells follow all the pixel rows: 4 + 12800 + 19 * 320 + 5 is byte 18889.
    EXPECT_EQ(file[4 + 640 * 20 + keymap::cellIndex(5, 19)], 0x85);
    EXPECT_EQ(ToolbarPixels[0], 0xF800);

    app.dialogs.answer(qpath("no-folder/bar.tvk"));
    click(form->Button5);
    EXPECT_EQ(app.dialogs.requests[2].fileName, qpath("bar.tvk"));
    EXPECT_EQ(app.boxes.texts(),
              std::vector<QString> {"Cannot create file " + qpath("no-folder/bar.tvk") + "."});
}
