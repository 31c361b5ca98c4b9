// Form1.ui read with Qt's form builder and the program's Designer plugins, written back as
// Designer saves a form it did not change, and read again: nothing the form holds may be lost
// or changed on the way.
#include "formsaver.h"
#include "tests/support/kept.h"

#include <QApplication>
#include <QDataStream>
#include <QDomDocument>
#include <QFile>
#include <QMetaProperty>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

const QString PluginDir = QStringLiteral(PLUGIN_DIR);

// Qt's message handler is a plain function without a context pointer, so what it records has to
// live outside the fixture; SetUp empties it for each test.
std::vector<std::string> warnings;

void recordWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings.push_back(message.toStdString());
}

// A function that returns a value cannot use ASSERT, so a failed open is recorded and the result
// is empty, which the fixture then tries to load.
QByteArray storedForm()
{
    QFile file(QStringLiteral(TOVRIK_SOURCE_DIR "/resources/Form1.ui"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

struct StoredWidget
{
    QString className;
    QString name;
    std::map<QString, QString> properties; // name -> the value's element, as text
};

// Lists a widget before its children, depth first in document order, so two lists can be compared
// index by index. Only widget elements directly inside another widget are followed.
void collect(const QDomElement &widget, std::vector<StoredWidget> &widgets)
{
    StoredWidget stored {widget.attribute("class"), widget.attribute("name"), {}};
    for (QDomElement p = widget.firstChildElement("property"); !p.isNull();
         p = p.nextSiblingElement("property")) {
        QString text;
        QTextStream out(&text);
        // An indent of -1 adds no whitespace, so the text does not depend on how deep the property
        // sits in the document.
        p.firstChildElement().save(out, -1);
        stored.properties[p.attribute("name")] = text;
    }
    widgets.push_back(stored);
    for (QDomElement w = widget.firstChildElement("widget"); !w.isNull();
         w = w.nextSiblingElement("widget"))
        collect(w, widgets);
}

std::vector<StoredWidget> widgetsOf(const QByteArray &ui)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(ui));
    std::vector<StoredWidget> widgets;
    collect(document.documentElement().firstChildElement("widget"), widgets);
    return widgets;
}

// An empty result means that the type has no stream operators; same() relies on that.
QByteArray streamed(const QVariant &value)
{
    QByteArray bytes;
    if (!value.metaType().hasRegisteredDataStreamOperators())
        return bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << value;
    return bytes;
}

// Values of types without a comparison (an icon, say) are compared as Qt streams them.
bool same(const QVariant &a, const QVariant &b)
{
    // Qt reports two values of a type without a comparison as unequal even when they match, so a
    // false here settles nothing yet.
    if (a == b)
        return true;
    const QByteArray streamedA = streamed(a);
    // Without the empty check, two values that cannot be streamed would both give no bytes and
    // pass as equal.
    return !streamedA.isEmpty() && streamedA == streamed(b);
}

std::string text(const QVariant &value)
{
    QString out;
    // The temporary QDebug is gone at the end of this statement, so the text is complete before it
    // is converted.
    QDebug(&out) << value;
    return out.toStdString();
}

// Each test starts with the whole trip done: form is built from the stored file, saved is written
// from form, and reread is built from saved.
class FormRoundTrip : public testing::Test
{
protected:
    void SetUp() override
    {
        warnings.clear();
        // Installed before the first load, so that warnings from both loads and the save are all
        // recorded.
        previous = qInstallMessageHandler(recordWarnings);
        original = storedForm();
        QString error;
        form = formtest::loadForm(PluginDir, original, &error);
        ASSERT_NE(form, nullptr) << error.toStdString();
        saved = formtest::saveForm(PluginDir, form.get(), original);
        reread = formtest::loadForm(PluginDir, saved, &error);
        ASSERT_NE(reread, nullptr) << error.toStdString();
    }
    void TearDown() override
    {
        // This runs even when an ASSERT in SetUp failed, so the recording handler never outlives
        // its test.
        qInstallMessageHandler(previous);
        if (HasFailure())
            testsupport::keep(".Form1-resaved.ui", saved);
    }

    QWidget *widget(QWidget *root, const QString &name)
    {
        // findChild looks only at descendants, so the form itself has to be matched by hand. An
        // unknown name gives nullptr.
        return root->objectName() == name ? root : root->findChild<QWidget *>(name);
    }

    QtMessageHandler previous = nullptr;
    QByteArray original;
    QByteArray saved;
    std::unique_ptr<QWidget> form;
    std::unique_ptr<QWidget> reread;
};

TEST_F(FormRoundTrip, EveryWidgetIsReadAsItsOwnClassWithoutAWarning)
{
    const std::vector<StoredWidget> stored = widgetsOf(original);
    // The count includes the form itself, and it keeps the loop below from passing on an empty
    // list.
    ASSERT_EQ(stored.size(), 35u);
    for (const StoredWidget &w : stored) {
        QWidget *built = widget(form.get(), w.name);
        ASSERT_NE(built, nullptr) << w.name.toStdString();
        // A form builder that lacks a plugin falls back to the base class, which would show up
        // here as a different class name.
        EXPECT_EQ(QString::fromLatin1(built->metaObject()->className()), w.className)
            << w.name.toStdString();
    }
    EXPECT_EQ(warnings, std::vector<std::string> {});
}

// The saved form names the same widgets in the same order, each with at least every setting
// the original stores, and read again every widget has every property as before.
TEST_F(FormRoundTrip, SavedFormKeepsEverySettingOfEveryWidget)
{
    const std::vector<StoredWidget> before = widgetsOf(original);
    const std::vector<StoredWidget> after = widgetsOf(saved);
    // Must stop on a mismatch, since the loop uses the same index in both lists.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        const std::string name = before[i].name.toStdString();
        EXPECT_EQ(after[i].name, before[i].name);
        EXPECT_EQ(after[i].className, before[i].className) << name;
        // Only the presence of a setting is checked here, and the saved form may hold more than
        // the original; values are compared below, on the built widgets.
        for (const auto &[property, value] : before[i].properties)
            EXPECT_EQ(after[i].properties.count(property), 1u)
                << name << "." << property.toStdString() << " was lost";
    }

    int compared = 0;
    for (const StoredWidget &w : before) {
        QWidget *a = widget(form.get(), w.name);
        QWidget *b = widget(reread.get(), w.name);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr) << w.name.toStdString();
        const QMetaObject *meta = a->metaObject();
        // With the same class on both sides, index p means the same property in a and b.
        ASSERT_EQ(b->metaObject()->className(), std::string(meta->className()));
        // Counting from 0 takes in the properties inherited from QWidget and QObject too.
        for (int p = 0; p < meta->propertyCount(); ++p) {
            const QMetaProperty property = meta->property(p);
            const QVariant va = property.read(a);
            const QVariant vb = property.read(b);
            EXPECT_TRUE(same(va, vb)) << w.name.toStdString() << "." << property.name() << ": "
                                      << text(va) << " became " << text(vb);
            ++compared;
        }
    }
    // More than 1750 comparisons, or over 50 per widget on average, show that the loops really
    // went through the properties.
    EXPECT_GT(compared, 35 * 50);
    EXPECT_EQ(warnings, std::vector<std::string> {});
}

TEST_F(FormRoundTrip, DialogComponentsKeepTheirZeroSizeAndButtonsTheirBoxes)
{
    for (const char *name : {"OD", "OpenDialog1", "SaveDialog1", "TBS"})
        EXPECT_EQ(widget(reread.get(), name)->geometry(), QRect(0, 0, 0, 0)) << name;
    // The mask is 31 by 31 and SetButtonMask would shrink the button to that, so this size shows
    // that reading the stored property left the placed box alone.
    EXPECT_EQ(widget(reread.get(), "FBtnleft")->size(), QSize(33, 34));
    EXPECT_EQ(widget(reread.get(), "FBtnleft")->property("ButtonMask").toString(),
              ":/arrows/diamond-mask.bmp");
}

} // namespace

// Widgets need a QApplication for as long as they live, so this main creates one around the whole
// run.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Defaults to the offscreen platform so that no display is needed, unless the caller chose
    // one; QApplication reads the variable as it is constructed, so it must be set before.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
