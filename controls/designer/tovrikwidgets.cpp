#include "tovrikwidgets.h"

#include "controls/kestgraphicbutton.h"
#include "ui/filedialog.h"
#include "ui/timage.h"
#include "ui/tlistbox.h"
#include "ui/tshape.h"

#include <QIcon>

// The artwork of the editor's own form, so that its buttons show their pictures in Designer
// whether or not Designer has read the form's resource file.
static void initArrowResources()
{
    Q_INIT_RESOURCE(arrows);
}

namespace {

// A new widget's entry in the form: its class, a name and, for a control, a place and size.
QString domXml(const char *className, const char *objectName, int width, int height,
               const char *properties = "")
{
    return QStringLiteral(R"(<ui language="c++">
 <widget class="%1" name="%2">
  <property name="geometry">
   <rect><x>0</x><y>0</y><width>%3</width><height>%4</height></rect>
  </property>%5
 </widget>
</ui>
)")
        .arg(QLatin1String(className), QLatin1String(objectName))
        .arg(width)
        .arg(height)
        .arg(QLatin1String(properties));
}

template<class Widget> QWidget *make(QWidget *parent)
{
    return new Widget(parent);
}

} // namespace

DesignerWidget::DesignerWidget(Description description)
    : m_description(std::move(description))
{ }

QString DesignerWidget::group() const
{
    return QStringLiteral("Tovrik");
}

QIcon DesignerWidget::icon() const
{
    return m_description.iconResource.isEmpty() ? QIcon() : QIcon(m_description.iconResource);
}

TovrikWidgets::TovrikWidgets(QObject *parent)
    : QObject(parent)
{
    initArrowResources();
    const DesignerWidget::Description descriptions[] = {
        {QStringLiteral("TKestGraphicButton"), QStringLiteral("controls/kestgraphicbutton.h"),
         QStringLiteral("Graphic button drawn from up, down and mouse-over bitmaps, clickable "
                        "only inside the shape of its one-bit mask; it can also minimise, close "
                        "or move its window."),
         domXml("TKestGraphicButton", "kestGraphicButton", 48, 48,
                R"(
  <property name="SysCommand" stdset="0">
   <enum>TKestGraphicButton::scNone</enum>
  </property>)"),
         // Designer's widget box shows the 24 x 24 glyph, kept as the resource TKESTGRAPHICBUTTON.
         QStringLiteral(":/TKESTGRAPHICBUTTON"),
         [](QWidget *parent) -> QWidget * {
             // In a form being designed a button usually has no pictures yet: it shows the
             // dotted outline of its bounds.
             auto *button = new TKestGraphicButton(parent);
             button->SetDesigning(true);
             return button;
         }},
        {QStringLiteral("TShape"), QStringLiteral("ui/tshape.h"),
         QStringLiteral("Drawn rectangle: an outline in a pen, an inside in a brush"),
         domXml("TShape", "shape", 65, 65), QString(), make<TShape>},
        {QStringLiteral("TImage"), QStringLiteral("ui/timage.h"),
         QStringLiteral("Image control showing a picture at its natural size from its corner"),
         domXml("TImage", "image", 105, 105), QString(), make<TImage>},
        {QStringLiteral("TListBox"), QStringLiteral("ui/tlistbox.h"),
         QStringLiteral("List box whose one selected item stays selected until another is"),
         domXml("TListBox", "listBox", 120, 100), QString(), make<TListBox>},
        // The dialogs are components: never seen, with no size.
        {QStringLiteral("ui::OpenFileDialog"), QStringLiteral("ui/filedialog.h"),
         QStringLiteral("Open file dialog component"),
         domXml("ui::OpenFileDialog", "openDialog", 0, 0), QString(), make<ui::OpenFileDialog>},
        {QStringLiteral("ui::SaveFileDialog"), QStringLiteral("ui/filedialog.h"),
         QStringLiteral("Save file dialog component"),
         domXml("ui::SaveFileDialog", "saveDialog", 0, 0), QString(), make<ui::SaveFileDialog>},
    };
    for (const DesignerWidget::Description &description : descriptions)
        m_widgets.append(new DesignerWidget(description));
}

TovrikWidgets::~TovrikWidgets()
{
    qDeleteAll(m_widgets);
}
