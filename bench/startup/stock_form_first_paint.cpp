#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>
#include <QWidget>

// The yardstick the editor's start-up is held to: its main window built from Qt's stock widgets
// alone, one for each of the form's 34 controls, of the same kind wherever Qt has it, at the same
// place and size, with the same captions, texts and fonts, in the same style. Where the form has
// a control of its own, a stock widget that draws the like stands in: a framed box for each of
// the two drawn rectangles, an empty label for the picture, an arrow tool button for each of the
// twelve bitmap arrow buttons and a bare widget of no size for each of the four file dialogs.
// It shares no code with the editor. The start-up benchmark ends it at its first paint.
//
// The fonts are those the editor's window is drawn with on Linux, where the Windows families
// that the form names are not installed: Liberation Sans and Liberation Mono, 11 pixels high.
namespace {

QFont pixelFont(const char *family, QFont::StyleHint hint)
{
    QFont font(QString::fromLatin1(family));
    font.setStyleHint(hint);
    font.setPixelSize(11);
    return font;
}

template<class Widget> Widget *place(QWidget *parent, int x, int y, int width, int height)
{
    auto *widget = new Widget(parent);
    widget->setGeometry(x, y, width, height);
    return widget;
}

QLabel *label(QWidget *parent, const char *text, QRect geometry)
{
    auto *widget
        = place<QLabel>(parent, geometry.x(), geometry.y(), geometry.width(), geometry.height());
    widget->setAutoFillBackground(true);
    widget->setText(QString::fromLatin1(text));
    widget->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    return widget;
}

void groupBox(QWidget *parent, const char *title, int x, int width)
{
    auto *box = place<QGroupBox>(parent, x, 142, width, 75);
    box->setAutoFillBackground(true);
    box->setTitle(QString::fromLatin1(title));
}

void pushButton(QWidget *parent, const char *text, QRect geometry)
{
    auto *button = place<QPushButton>(parent, geometry.x(), geometry.y(), geometry.width(),
                                      geometry.height());
    button->setText(QString::fromLatin1(text));
    button->setAutoDefault(true);
}

struct Arrow
{
    Qt::ArrowType type;
    QRect geometry;
};

void arrowButton(QWidget *parent, const Arrow &arrow)
{
    auto *button = place<QToolButton>(parent, arrow.geometry.x(), arrow.geometry.y(),
                                      arrow.geometry.width(), arrow.geometry.height());
    button->setArrowType(arrow.type);
    button->setFocusPolicy(Qt::NoFocus);
}

QLineEdit *lineEdit(QWidget *parent, QRect geometry)
{
    auto *edit
        = place<QLineEdit>(parent, geometry.x(), geometry.y(), geometry.width(), geometry.height());
    edit->setText(QStringLiteral("14"));
    edit->setMaxLength(2147483647);
    return edit;
}

// The key list's 113 lines, the editor's own texts: "None", the 99 key names padded to 17
// characters and followed by their codes, and the 13 action lines.
void fillKeyList(QListWidget *list)
{
    static const char *const keys[]
        = {"KBD_1",          "KBD_2",         "KBD_3",           "KBD_4",
           "KBD_5",          "KBD_6",         "KBD_7",           "KBD_8",
           "KBD_9",          "KBD_0",         "KBD_q",           "KBD_w",
           "KBD_e",          "KBD_r",         "KBD_t",           "KBD_y",
           "KBD_u",          "KBD_i",         "KBD_o",           "KBD_p",
           "KBD_a",          "KBD_s",         "KBD_d",           "KBD_f",
           "KBD_g",          "KBD_h",         "KBD_j",           "KBD_k",
           "KBD_l",          "KBD_z",         "KBD_x",           "KBD_c",
           "KBD_v",          "KBD_b",         "KBD_n",           "KBD_m",
           "KBD_f1",         "KBD_f2",        "KBD_f3",          "KBD_f4",
           "KBD_f5",         "KBD_f6",        "KBD_f7",          "KBD_f8",
           "KBD_f9",         "KBD_f10",       "KBD_f11",         "KBD_f12",
           "KBD_esc",        "KBD_tab",       "KBD_backspace",   "KBD_enter",
           "KBD_space",      "KBD_leftalt",   "KBD_rightalt",    "KBD_leftctrl",
           "KBD_rightctrl",  "KBD_leftshift", "KBD_rightshift",  "KBD_capslock",
           "KBD_scrolllock", "KBD_numlock",   "KBD_grave",       "KBD_minus",
           "KBD_equals",     "KBD_backslash", "KBD_leftbracket", "KBD_rightbracket",
           "KBD_semicolon",  "KBD_quote",     "KBD_period",      "KBD_comma",
           "KBD_slash",      "KBD_insert",    "KBD_home",        "KBD_pageup",
           "KBD_delete",     "KBD_end",       "KBD_pagedown",    "KBD_left",
           "KBD_up",         "KBD_down",      "KBD_right",       "KBD_kp1",
           "KBD_kp2",        "KBD_kp3",       "KBD_kp4",         "KBD_kp5",
           "KBD_kp6",        "KBD_kp7",       "KBD_kp8",         "KBD_kp9",
           "KBD_kp0",        "KBD_kpslash",   "KBD_kpmultiply",  "KBD_kpminus",
           "KBD_kpplus",     "KBD_kpenter",   "KBD_kpperiod"};
    static const char *const actions[]
        = {"KBD_LAST //Dummy - don't use", "KBD_CCI //cpu cycles inc",
           "KBD_CCD //cpu cycles dec",     "KBD_IFS //frameskip inc",
           "KBD_DFS //frameskip dec",      "KBD_RMC //mouse right button click",
           "KBD_MNC //mouse noclick mode", "KBD_NT //next toolbar",
           "KBD_PT //previous toolbar",    "KBD_EXIT //exit tovrik",
           "KBD_LMC //left mouse click",   "KBD_SC //scrollbar",
           "KBD_MMC //middle mouse click"};
    QStringList lines {QStringLiteral("None")};
    int code = 1;
    for (const char *key : keys) {
        QString line = QString::fromLatin1(key);
        line.resize(17, QLatin1Char(' '));
        lines.append(line + QString::number(code++));
    }
    for (const char *action : actions)
        lines.append(QString::fromLatin1(action));
    for (const QString &line : lines) {
        auto *item = new QListWidgetItem(line, list);
        item->setSizeHint(QSize(0, 14));
    }
    list->setCurrentRow(-1);
    list->clearSelection();
}

} // namespace

int main(int, char **argv)
{
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QApplication qtApplication(qtArgc, qtArgv);
    if (QStyle *style = QStyleFactory::create(QStringLiteral("Windows")))
        QApplication::setStyle(style);
    QApplication::setApplicationName(QStringLiteral("Tovrik Toolbar Editor"));
    QApplication::setFont(pixelFont("Liberation Sans", QFont::SansSerif));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Tovrik Port KBD Toolbar Editor"));
    window.setWindowIconText(QStringLiteral("Tovrik Toolbar Editor"));
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint);
    window.setFixedSize(636, 285);
    QPalette face = window.palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    window.setPalette(face);
    window.setAutoFillBackground(true);

    // The toolbar area: a white box in a frame, the picture over it, the selection above both.
    auto *area = place<QFrame>(&window, 8, 8, 322, 122);
    area->setFrameStyle(QFrame::Box | QFrame::Plain);
    QPalette white = area->palette();
    white.setColor(QPalette::Window, Qt::white);
    area->setPalette(white);
    area->setAutoFillBackground(true);
    place<QLabel>(&window, 9, 9, 320, 120);
    auto *selection = place<QFrame>(&window, 149, 31, 14, 14);
    selection->setFrameStyle(QFrame::Box | QFrame::Plain);
    selection->setLineWidth(2);

    groupBox(&window, "Size", 7, 99);
    groupBox(&window, "Fine", 108, 73);
    groupBox(&window, "Step", 182, 73);
    for (const Arrow &arrow :
         {Arrow {Qt::DownArrow, {204, 182, 31, 31}}, Arrow {Qt::LeftArrow, {189, 168, 31, 31}},
          Arrow {Qt::UpArrow, {204, 152, 31, 31}}, Arrow {Qt::RightArrow, {218, 167, 31, 31}},
          Arrow {Qt::DownArrow, {128, 182, 31, 31}}, Arrow {Qt::LeftArrow, {113, 167, 33, 34}},
          Arrow {Qt::UpArrow, {128, 152, 31, 31}}, Arrow {Qt::RightArrow, {143, 167, 31, 31}},
          Arrow {Qt::DownArrow, {39, 182, 31, 31}}, Arrow {Qt::LeftArrow, {25, 167, 31, 31}},
          Arrow {Qt::UpArrow, {39, 152, 31, 31}}, Arrow {Qt::RightArrow, {55, 167, 31, 31}}})
        arrowButton(&window, arrow);

    QLineEdit *width = lineEdit(&window, {9, 193, 23, 21});
    lineEdit(&window, {81, 194, 23, 21});
    label(&window, "x", {34, 202, 9, 11});
    label(&window, "y", {71, 200, 9, 14});

    auto *keys = place<QListWidget>(&window, 333, 8, 296, 247);
    QFont fixed = pixelFont("Liberation Mono", QFont::TypeWriter);
    fixed.setFixedPitch(true);
    keys->setFont(fixed);
    keys->setSelectionMode(QAbstractItemView::SingleSelection);
    keys->setUniformItemSizes(true);
    fillKeyList(keys);

    QLabel *hint = label(&window, "None", {2, 264, 323, 17});
    QFont bold = pixelFont("Liberation Sans", QFont::SansSerif);
    bold.setBold(true);
    hint->setFont(bold);

    pushButton(&window, "Load Bitmap", {7, 230, 75, 25});
    pushButton(&window, "Save Map", {82, 230, 60, 25});
    pushButton(&window, "Render", {257, 147, 70, 69});
    auto *lock = place<QCheckBox>(&window, 335, 263, 97, 17);
    lock->setAutoFillBackground(true);
    lock->setText(QStringLiteral("Lock Key"));
    pushButton(&window, "Load Map", {143, 230, 60, 25});
    pushButton(&window, "Save Toolbar", {216, 229, 112, 25});
    for (int dialog = 0; dialog < 4; ++dialog)
        place<QWidget>(&window, 0, 0, 0, 0);

    width->setFocus(Qt::OtherFocusReason);
    width->selectAll();
    window.show();
    QApplication::exec();
    return 0;
}
