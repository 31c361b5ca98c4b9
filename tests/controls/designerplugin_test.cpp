// The Designer plugin loaded the way Designer loads it.
#include <QApplication>
#include <QFile>
#include <QPluginLoader>
#include <QWidget>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <gtest/gtest.h>

namespace {

TEST(DesignerPlugin, OffersTheButtonWithItsGlyph)
{
    QPluginLoader loader(QStringLiteral(PLUGIN_PATH));
    QObject *instance = loader.instance();
    ASSERT_NE(instance, nullptr) << loader.errorString().toStdString();
    auto *plugin = qobject_cast<QDesignerCustomWidgetInterface *>(instance);
    ASSERT_NE(plugin, nullptr);

    EXPECT_EQ(plugin->name(), "TKestGraphicButton");
    EXPECT_TRUE(plugin->domXml().contains(R"(class="TKestGraphicButton")"));
    EXPECT_FALSE(plugin->isContainer());
    EXPECT_EQ(plugin->icon().pixmap(24, 24).size(), QSize(24, 24));
    EXPECT_FALSE(plugin->icon().isNull()) << "the TKESTGRAPHICBUTTON glyph is missing";

    // The editor's form names the same header, so Designer pairs its buttons with the plugin.
    QFile form(QStringLiteral(TOVRIK_SOURCE_DIR "/resources/Form1.ui"));
    ASSERT_TRUE(form.open(QIODevice::ReadOnly));
    const QString formText = QString::fromUtf8(form.readAll());
    EXPECT_TRUE(formText.contains("<header>" + plugin->includeFile() + "</header>"));

    QWidget parent;
    QWidget *button = plugin->createWidget(&parent);
    ASSERT_NE(button, nullptr);
    EXPECT_STREQ(button->metaObject()->className(), "TKestGraphicButton");
    EXPECT_TRUE(button->property("Designing").toBool());
    EXPECT_EQ(button->size(), QSize(48, 48));
}

} // namespace
