#include "tform1.h"

#include "image/bitmap.h"
#include "keymap/keytable.h"
#include "platform/convert.h"
#include "platform/saturate.h"
#include "ui/application.h"
#include "ui/fontfamilies.h"

#include <QEvent>
#include <QListWidgetItem>

keymap::KeyMapCells KeyMap {};
keymap::ToolbarPixelBuffer ToolbarPixels {};
bool DragActive = false;
std::int32_t DragStartX = 0;
std::int32_t DragStartY = 0;

// Form1.ui names the arrow buttons' artwork by its place in the resource :/arrows/, which this
// library holds; registering it here keeps it linked into every program that uses the window.
static void initArrowResources()
{
    Q_INIT_RESOURCE(arrows);
}

namespace {

// The toolbar area has the key map's extent.
constexpr int ToolbarWidth = keymap::MapWidth;
constexpr int ToolbarMaxHeight = keymap::MapHeight;
constexpr int KeyListItemHeight = 14;

QString text(std::int64_t value)
{
    return QString::fromStdString(platform::IntToStr(value));
}

// A font 11 pixels high in the family that draws the one Form1.ui names.
QFont pixelFont(const QFont &font, QFont::StyleHint hint)
{
    QFont drawn = ui::withDrawnFamily(font);
    drawn.setStyleHint(hint);
    drawn.setPixelSize(11);
    return drawn;
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : QWidget(parent)
{
    // Where the Windows fonts are missing, their metric-compatible stand-ins from Debian's
    // fonts-liberation draw them (see changeEvent for the window's own font).
    ui::registerStandInFamilies();
    initArrowResources();
    setupUi(this);
    applyLook();

    // The texts "14" are in place before the edits are bound, so no change runs at start.
    bindEvents();

    Edit1->setFocus(Qt::OtherFocusReason);
    Edit1->selectAll();
}

// Form1.ui gives the window its font before it builds the controls, and the first edit lays out
// its text as soon as it exists. The window's font therefore asks for the family that draws it
// from the moment it is set, so that no control's text ever needs Qt's search for a missing
// family; the controls that set fonts of their own get theirs in applyLook.
void TForm1::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        const QFont drawn = ui::withDrawnFamily(font());
        if (drawn.families() != font().families())
            setFont(drawn);
    }
    QWidget::changeEvent(event);
}

void TForm1::applyLook()
{
    // Fixed size, minimise and close but no maximise; on Windows a frame without a sizing
    // border, which Wine's window would otherwise offer its window manager. The size is in
    // 96-dpi pixels; Qt draws the window at the screen's whole scale factor (see
    // ui::Application::prepareProcess), so each picture pixel is an exact block of screen
    // pixels on every display.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(636, 285);
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);

    setFont(pixelFont(font(), QFont::SansSerif));
    KeyHint->setFont(pixelFont(KeyHint->font(), QFont::SansSerif));
    QFont fixed = pixelFont(KeyList->font(), QFont::TypeWriter);
    fixed.setFixedPitch(true);
    KeyList->setFont(fixed);

    Shape1->takeBoundsFromGeometry();
    Shape->takeBoundsFromGeometry();

    // The key table is the list's item list: an item's row is its key code.
    for (const std::string &entry : keymap::keyTable()) {
        auto *item = new QListWidgetItem(QString::fromStdString(entry), KeyList);
        item->setSizeHint(QSize(0, KeyListItemHeight));
    }
    KeyList->setCurrentRow(-1);
    KeyList->clearSelection();
}

void TForm1::bindEvents()
{
    ui::Application &app = ui::Application::instance();
    app.bind(Image1, &TImage::OnMouseMove, this,
             [this](QObject *sender, ui::ShiftState shift, int x, int y) {
                 Image1MouseMove(sender, shift, x, y);
             });
    app.bind(Shape, &TShape::OnMouseDown, this,
             [this](QObject *sender, Qt::MouseButton button, ui::ShiftState shift, int x, int y) {
                 ShapeMouseDown(sender, button, shift, x, y);
             });
    app.bind(Shape, &TShape::OnMouseMove, this,
             [this](QObject *sender, ui::ShiftState shift, int x, int y) {
                 ShapeMouseMove(sender, shift, x, y);
             });
    app.bind(Shape, &TShape::OnMouseUp, this,
             [this](QObject *sender, Qt::MouseButton button, ui::ShiftState shift, int x, int y) {
                 ShapeMouseUp(sender, button, shift, x, y);
             });
    app.bind(Edit1, &QLineEdit::textChanged, this, [this](const QString &) { Edit1Change(Edit1); });
    app.bind(Edit2, &QLineEdit::textChanged, this, [this](const QString &) { Edit2Change(Edit2); });

    const auto click = [&](TKestGraphicButton *button, void (TForm1::*handler)(QObject *)) {
        app.bind(button, &TKestGraphicButton::OnClick, this,
                 [this, handler](QObject *sender) { (this->*handler)(sender); });
    };
    click(SBtnUp, &TForm1::SBtnUpClick);
    click(SBtnDown, &TForm1::SBtnDownClick);
    click(SBtnLeft, &TForm1::SBtnLeftClick);
    click(SBtnRight, &TForm1::SBtnRightClick);
    click(FBtnUp, &TForm1::FBtnUpClick);
    click(FbtnDown, &TForm1::FbtnDownClick);
    click(FBtnleft, &TForm1::FBtnleftClick);
    click(FBtnRight, &TForm1::FBtnRightClick);
    click(SzBtnUp, &TForm1::SzBtnUpClick);
    click(SzBtnDown, &TForm1::SzBtnDownClick);
    click(SzBtnLeft, &TForm1::SzBtnLeftClick);
    click(SzBtnRight, &TForm1::SzBtnRightClick);

    const auto press = [&](QPushButton *button, void (TForm1::*handler)(QObject *)) {
        app.bind(button, &QPushButton::clicked, this,
                 [this, button, handler](bool) { (this->*handler)(button); });
    };
    press(Button1, &TForm1::Button1Click);
    press(Button2, &TForm1::Button2Click);
    press(Button3, &TForm1::Button3Click);
    press(Button4, &TForm1::Button4Click);
    press(Button5, &TForm1::Button5Click);
}

int TForm1::selectedKey() const
{
    const QList<QListWidgetItem *> selected = KeyList->selectedItems();
    return selected.isEmpty() ? -1 : KeyList->row(selected.constFirst());
}

// Hover readout. While a button pressed over the picture is held, moves arrive from outside
// the toolbar area as well; they show nothing new.
void TForm1::Image1MouseMove(QObject *, ui::ShiftState, int X, int Y)
{
    if (X < 0 || X >= keymap::MapWidth || Y < 0 || Y >= keymap::MapHeight)
        return;
    // Entry texts are plain ASCII.
    const std::string readout = keymap::hoverText(KeyMap, X, Y);
    KeyHint->setText(QString::fromLatin1(readout.data(), qsizetype(readout.size())));
}

void TForm1::ShapeMouseDown(QObject *, Qt::MouseButton, ui::ShiftState, int X, int Y)
{
    DragActive = true;
    DragStartX = X;
    DragStartY = Y;
}

void TForm1::ShapeMouseMove(QObject *, ui::ShiftState, int X, int Y)
{
    if (!DragActive)
        return;
    Shape->SetLeft(platform::saturatingAdd(Shape->Left(), std::int64_t(X) - DragStartX));
    Shape->SetTop(platform::saturatingAdd(Shape->Top(), std::int64_t(Y) - DragStartY));
}

void TForm1::ShapeMouseUp(QObject *, Qt::MouseButton, ui::ShiftState, int, int)
{
    DragActive = false;
}

void TForm1::Edit1Change(QObject *)
{
    const std::string value = Edit1->text().toStdString();
    if (!value.empty())
        Shape->SetWidth(platform::StrToInt(value));
}

void TForm1::Edit2Change(QObject *)
{
    const std::string value = Edit2->text().toStdString();
    if (!value.empty())
        Shape->SetHeight(platform::StrToInt(value));
}

void TForm1::SBtnUpClick(QObject *)
{
    Shape->SetTop(platform::saturatingAdd(Shape->Top(), -std::int64_t(Shape->Height())));
}

void TForm1::SBtnDownClick(QObject *)
{
    Shape->SetTop(platform::saturatingAdd(Shape->Top(), Shape->Height()));
}

void TForm1::SBtnLeftClick(QObject *)
{
    Shape->SetLeft(platform::saturatingAdd(Shape->Left(), -std::int64_t(Shape->Width())));
}

void TForm1::SBtnRightClick(QObject *)
{
    Shape->SetLeft(platform::saturatingAdd(Shape->Left(), Shape->Width()));
}

void TForm1::FBtnUpClick(QObject *)
{
    Shape->SetTop(platform::saturatingAdd(Shape->Top(), -1));
}

void TForm1::FbtnDownClick(QObject *)
{
    Shape->SetTop(platform::saturatingAdd(Shape->Top(), 1));
}

void TForm1::FBtnleftClick(QObject *)
{
    Shape->SetLeft(platform::saturatingAdd(Shape->Left(), -1));
}

void TForm1::FBtnRightClick(QObject *)
{
    Shape->SetLeft(platform::saturatingAdd(Shape->Left(), 1));
}

void TForm1::SzBtnUpClick(QObject *)
{
    if (Shape->Height() > 1) {
        Shape->SetHeight(Shape->Height() - 1);
        Edit2->setText(text(Shape->Height()));
    }
}

void TForm1::SzBtnDownClick(QObject *)
{
    if (Shape->Height() < ToolbarMaxHeight) {
        Shape->SetHeight(Shape->Height() + 1);
        Edit2->setText(text(Shape->Height()));
    }
}

void TForm1::SzBtnLeftClick(QObject *)
{
    if (Shape->Width() > 1) {
        Shape->SetWidth(Shape->Width() - 1);
        Edit1->setText(text(Shape->Width()));
    }
}

void TForm1::SzBtnRightClick(QObject *)
{
    if (Shape->Width() < ToolbarWidth) {
        Shape->SetWidth(Shape->Width() + 1);
        Edit1->setText(text(Shape->Width()));
    }
}

// Load Bitmap: the picture changes only when the file was read; a size that does not fit the
// toolbar is only warned about.
void TForm1::Button1Click(QObject *)
{
    if (!OD->Execute())
        return;
    image::TBitmap picture;
    picture.LoadFromFile(OD->FileName().toStdString());
    Image1->SetPicture(std::move(picture));
    ui::Application &app = ui::Application::instance();
    if (Image1->Picture().Width() != ToolbarWidth)
        app.showWarning(QStringLiteral("Bitmap Width <> 320!"));
    if (Image1->Picture().Height() > ToolbarMaxHeight)
        app.showWarning(QStringLiteral("Bitmap Height > 120!"));
}

// Save Map.
void TForm1::Button2Click(QObject *)
{
    if (!SaveDialog1->Execute())
        return;
    keymap::saveMapFile(KeyMap, SaveDialog1->FileName().toStdString());
}

// Render.
void TForm1::Button3Click(QObject *)
{
    if (keymap::renderRect(KeyMap, selectedKey(), CB->isChecked(), Shape->Left(), Shape->Top(),
                           Shape->Width(), Shape->Height(), Image1->x(), Image1->y()))
        KeyHint->setText(QStringLiteral("Rendered"));
}

// Load Map.
void TForm1::Button4Click(QObject *)
{
    if (!OpenDialog1->Execute())
        return;
    keymap::loadMapFile(KeyMap, OpenDialog1->FileName().toStdString());
}

// Save Toolbar. A picture taller than the key map is written as its first 120 rows, with 120
// in the height field.
void TForm1::Button5Click(QObject *)
{
    const image::TBitmap &picture = Image1->Picture();
    const int rows = keymap::toolbarRows(picture.Height());
    if (rows == 0)
        return;
    if (!TBS->Execute())
        return;
    keymap::convertToolbarPixels(ToolbarPixels, rows,
                                 [&picture](int x, int y) { return picture.Pixel(x, y); });
    keymap::writeToolbarFile(TBS->FileName().toStdString(), rows, ToolbarPixels, KeyMap);
}
