// The Designer plugin collection loaded the way Designer loads it, checked against the classes
// and settings that Form1.ui uses.
#include <QApplication>
#include <QFile>
#include <QMetaProperty>
#include <QPluginLoader>
#include <QWidget>
#include <QXmlStreamReader>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

// Checks that a plugin library provides the classes and properties a stored form depends on.
// readForm goes through the form's XML once and returns its custom classes with their headers, and
// its settings with the widget that holds them. The fixture loads the library anew for each test
// and indexes the plugins by class name, so tests look them up by the names the form uses. Widgets
// come from createWidget with the fixture's parent, and a unique_ptr deletes them before that
// parent goes.
struct StoredProperty
{
    QString widgetClass;
    QString widget;
    QString name;
    QString kind; // the value's element: string, enum, set, rect...
};

struct StoredForm
{
    std::map<QString, QString> headers; // custom class -> header
    // In document order, without the settings of the form itself.
    std::vector<StoredProperty> properties;
};

// Reads forward only, so three variables carry the context: the stack in widgets says whose
// setting is being read, property holds a name until its value element arrives, and customClass
// holds a class until its header arrives. A property named "text" with a string element inside
// gives an entry of name "text" and kind "string".
StoredForm readForm()
{
    StoredForm form;
    QFile file(QStringLiteral(TOVRIK_SOURCE_DIR "/resources/Form1.ui"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    std::vector<std::pair<QString, QString>> widgets; // class, name
    QString customClass;
    QString property;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("widget")) {
                widgets.emplace_back(xml.attributes().value("class").toString(),
                                     xml.attributes().value("name").toString());
            } else if (name == QLatin1String("property") && widgets.size() > 1) {
                // While only the form is open the stack has size 1, so its own properties do not
                // get here.
                property = xml.attributes().value("name").toString();
            } else if (!property.isEmpty()) {
                form.properties.push_back(
                    {widgets.back().first, widgets.back().second, property, name.toString()});
                // Clearing the name makes only the first element inside a property count: the x,
                // y, width and height under a rect are passed over.
                property.clear();
            } else if (name == QLatin1String("class")
                       && xml.readNext() == QXmlStreamReader::Characters) {
                // A custom class must come before its header. The form's own class element also
                // lands here, but no header belongs to it and the next custom class replaces it.
                customClass = xml.text().toString();
            } else if (name == QLatin1String("header")) {
                form.headers[customClass] = xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("widget")) {
            // After a nested widget ends, back() is its parent again, so what follows is credited
            // to the right widget.
            widgets.pop_back();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return form;
}

class DesignerPlugins : public testing::Test
{
protected:
    void SetUp() override
    {
        // instance() loads the library and returns null when that fails. The ASSERT then ends
        // SetUp and the test body does not run.
        QObject *instance = loader.instance();
        ASSERT_NE(instance, nullptr) << loader.errorString().toStdString();
        auto *collection = qobject_cast<QDesignerCustomWidgetCollectionInterface *>(instance);
        ASSERT_NE(collection, nullptr) << "not a plugin collection";
        for (QDesignerCustomWidgetInterface *plugin : collection->customWidgets())
            plugins[plugin->name()] = plugin;
    }

    QPluginLoader loader {QStringLiteral(PLUGIN_PATH)};
    std::map<QString, QDesignerCustomWidgetInterface *> plugins;
    QWidget parent;
};

// Every class the form names comes with a plugin for the same header, which makes a widget of
// that very class: Designer then shows the real widget, not a placeholder.
TEST_F(DesignerPlugins, CoverEveryCustomClassOfTheForm)
{
    const StoredForm form = readForm();
    // Pins the count, because a form read as empty would pass the loop below without a single
    // check.
    ASSERT_EQ(form.headers.size(), 6u);
    for (const auto &[className, header] : form.headers) {
        SCOPED_TRACE(className.toStdString());
        ASSERT_EQ(plugins.count(className), 1u) << "no plugin";
        QDesignerCustomWidgetInterface *plugin = plugins[className];
        EXPECT_EQ(plugin->includeFile(), header);
        EXPECT_FALSE(plugin->isContainer());
        EXPECT_TRUE(plugin->domXml().contains(QStringLiteral("class=\"%1\"").arg(className)));
        std::unique_ptr<QWidget> widget(plugin->createWidget(&parent));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(QString::fromLatin1(widget->metaObject()->className()), className);
    }
}

// What the form stores for our classes are real properties of theirs, enumerations and sets
// of registered enumerations where the form writes names, so that Designer can read, show and
// write them back.
TEST_F(DesignerPlugins, EveryStoredSettingIsARealProperty)
{
    const StoredForm form = readForm();
    int checked = 0;
    for (const StoredProperty &stored : form.properties) {
        // Widgets whose class has no plugin here are skipped.
        if (!plugins.count(stored.widgetClass))
            continue;
        SCOPED_TRACE((stored.widget + "." + stored.name).toStdString());
        std::unique_ptr<QWidget> widget(plugins[stored.widgetClass]->createWidget(&parent));
        const QMetaObject *meta = widget->metaObject();
        // The meta-object lists declared properties only. setProperty with an unknown name would
        // merely create a dynamic property, so a misspelt setting shows up here as -1.
        const int index = meta->indexOfProperty(stored.name.toLatin1());
        ASSERT_GE(index, 0) << "not a property of " << stored.widgetClass.toStdString();
        const QMetaProperty property = meta->property(index);
        EXPECT_TRUE(property.isWritable());
        EXPECT_TRUE(property.isDesignable());
        if (stored.kind == QLatin1String("enum")) {
            // isEnumType() is true for flag types as well, so a plain enumeration also has to deny
            // being one.
            EXPECT_TRUE(property.isEnumType() && !property.isFlagType());
        }
        if (stored.kind == QLatin1String("set")) {
            EXPECT_TRUE(property.isFlagType());
        }
        ++checked;
    }
    // Fails if 48 or fewer settings were checked, so the loop cannot pass by skipping nearly
    // everything.
    EXPECT_GT(checked, 12 * 4);
}

TEST_F(DesignerPlugins, TheButtonComesWithItsGlyphAndItsOutline)
{
    // operator[] adds a null entry for a missing name, which the ASSERT below catches.
    QDesignerCustomWidgetInterface *plugin = plugins[QStringLiteral("TKestGraphicButton")];
    ASSERT_NE(plugin, nullptr);
    EXPECT_FALSE(plugin->icon().isNull()) << "the TKESTGRAPHICBUTTON glyph is missing";
    // QIcon does not enlarge a pixmap, so a smaller glyph would come back at its own size and
    // fail.
    EXPECT_EQ(plugin->icon().pixmap(24, 24).size(), QSize(24, 24));
    std::unique_ptr<QWidget> button(plugin->createWidget(&parent));
    EXPECT_TRUE(button->property("Designing").toBool());
    EXPECT_EQ(button->size(), QSize(48, 48));
}

TEST_F(DesignerPlugins, DialogComponentsHaveNoSize)
{
    // The zero size has to hold in both places: on the widget that createWidget makes and in the
    // description that Designer reads for a newly placed one.
    for (const char *name : {"ui::OpenFileDialog", "ui::SaveFileDialog"}) {
        QDesignerCustomWidgetInterface *plugin = plugins[QString::fromLatin1(name)];
        ASSERT_NE(plugin, nullptr) << name;
        std::unique_ptr<QWidget> dialog(plugin->createWidget(&parent));
        EXPECT_EQ(dialog->size(), QSize(0, 0)) << name;
        EXPECT_TRUE(plugin->domXml().contains("<width>0</width><height>0</height>")) << name;
    }
}

} // namespace
