/*
 * Loads a form through Qt's form builder and saves it in several passes over the XML. saveForm
 * first records which properties the original stores for each object name, then lets a restricted
 * builder write just those. It parses that output again and edits it: inner widgets are removed,
 * enumerations added, custom classes described, and tab order and resources copied over. The
 * passes match XML elements to live objects by object name, so names must be unique within a form.
 */
#include "formsaver.h"

#include <QBuffer>
#include <QDomDocument>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QSet>
#include <QtDesigner/QFormBuilder>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <map>

namespace formtest {

namespace {

using StoredNames = std::map<QString, QSet<QString>>; // object name -> property names

QDomElement firstChild(const QDomNode &parent, const QString &tag)
{
    return parent.firstChildElement(tag);
}

// Collects the elements before the caller touches them, so a loop over the list may remove or
// insert children. Walking the siblings directly would lose its place once an element was removed.
QList<QDomElement> children(const QDomNode &parent, const QString &tag)
{
    QList<QDomElement> list;
    for (QDomElement e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
        list.append(e);
    return list;
}

// Every widget of the form, the form first, with what it stores.
void collect(const QDomElement &widget, StoredNames &names, bool top)
{
    // operator[] makes an entry even for a widget that stores nothing. dropInnerParts needs it,
    // since a name without an entry counts as an inner part.
    QSet<QString> &stored = names[widget.attribute(QStringLiteral("name"))];
    for (const QDomElement &property : children(widget, QStringLiteral("property")))
        stored.insert(property.attribute(QStringLiteral("name")));
    // Designer keeps the place and size of every widget outside a layout.
    if (!top)
        stored.insert(QStringLiteral("geometry"));
    for (const QDomElement &child : children(widget, QStringLiteral("widget")))
        collect(child, names, false);
}

// True for flag types too, and false for a name the meta-object does not know, such as a dynamic
// property.
bool isEnumeration(const QObject *object, const QString &name)
{
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfProperty(name.toLatin1());
    return index >= 0 && meta->property(index).isEnumType();
}

// The form builder, told to write only what the form stored, less the enumerations.
class StoringFormBuilder : public QFormBuilder
{
public:
    StoringFormBuilder(const QString &pluginDir, StoredNames names)
        : m_names(std::move(names))
    {
        setPluginPath({pluginDir});
    }

protected:
    // The builder asks this for a property before writing it. Objects the original does not name,
    // such as a scroll bar inside a list, get none of theirs written. Enumerations are held back
    // here because writeEnumerations adds them later, and letting both write them could store a
    // setting twice.
    bool checkProperty(QObject *object, const QString &name) const override
    {
        const auto stored = m_names.find(object->objectName());
        if (stored == m_names.end() || !stored->second.contains(name))
            return false;
        // The base class keeps its say: a stored property it rejects is still left out.
        return !isEnumeration(object, name) && QFormBuilder::checkProperty(object, name);
    }

private:
    StoredNames m_names;
};

// Puts the scope before each key, as valueToKeys gives the keys bare: with scope Qt,
// "AlignLeft|AlignTop" becomes "Qt::AlignLeft|Qt::AlignTop".
QString qualified(const QMetaEnum &enumeration, const QByteArray &keys)
{
    QStringList names;
    const QString scope = QString::fromLatin1(enumeration.scope());
    for (const QByteArray &key : keys.split('|'))
        names << scope + QStringLiteral("::") + QString::fromLatin1(key);
    return names.join(QLatin1Char('|'));
}

// Appends the enumeration properties that `object` stores to its widget element.
void writeEnumerations(QDomDocument &document, QDomElement widget, QObject *object,
                       const QSet<QString> &stored)
{
    const QMetaObject *meta = object->metaObject();
    // New properties go in front of the first nested widget, which keeps a widget's settings
    // together ahead of its children. With no nested widget they go at the end.
    QDomElement before = firstChild(widget, QStringLiteral("widget"));
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QString name = QString::fromLatin1(property.name());
        // Takes exactly what checkProperty held back: enumerations and flags that the original
        // stores for this object.
        if (!property.isEnumType() || !stored.contains(name))
            continue;
        const QMetaEnum enumeration = property.enumerator();
        const int value = property.read(object).toInt();
        const bool set = property.isFlagType();
        // A flag value may combine several keys and gives them joined by '|'. A plain enumeration
        // gives the one key that matches.
        const QByteArray keys
            = set ? enumeration.valueToKeys(value) : QByteArray(enumeration.valueToKey(value));
        QDomElement element = document.createElement(QStringLiteral("property"));
        element.setAttribute(QStringLiteral("name"), name);
        // Marks a property whose setter does not follow Qt's naming, setCheckable for checkable.
        // The generated code then has to go through setProperty instead of calling such a setter.
        if (!property.hasStdCppSet())
            element.setAttribute(QStringLiteral("stdset"), QStringLiteral("0"));
        QDomElement text
            = document.createElement(set ? QStringLiteral("set") : QStringLiteral("enum"));
        text.appendChild(document.createTextNode(qualified(enumeration, keys)));
        element.appendChild(text);
        if (before.isNull())
            widget.appendChild(element);
        else
            widget.insertBefore(element, before);
    }
}

// Walks the XML tree and finds the live object for each element by name. The form is tested
// separately because findChild does not return the object it is called on. An element without an
// object or a stored entry is left as it is, but its children are still visited.
void writeEnumerations(QDomDocument &document, QDomElement widget, QWidget *form,
                       const StoredNames &names)
{
    const QString name = widget.attribute(QStringLiteral("name"));
    QObject *object = form->objectName() == name ? form : form->findChild<QObject *>(name);
    const auto stored = names.find(name);
    if (object && stored != names.end())
        writeEnumerations(document, widget, object, stored->second);
    for (const QDomElement &child : children(widget, QStringLiteral("widget")))
        writeEnumerations(document, child, form, names);
}

// Designer writes the widgets the form is made of, not the inner parts of a widget (a list's
// viewport and scroll bars), which the form builder writes for classes it does not know.
void dropInnerParts(QDomElement widget, const StoredNames &names)
{
    // An unnamed or unknown child goes with its whole subtree, so the recursion continues only
    // into widgets the form stores.
    for (QDomElement &child : children(widget, QStringLiteral("widget"))) {
        if (names.count(child.attribute(QStringLiteral("name"))))
            dropInnerParts(child, names);
        else
            widget.removeChild(child);
    }
}

// Gathers class names without duplicates, in the order they first appear, starting with the widget
// passed in.
void usedClasses(const QDomElement &widget, QStringList &classes)
{
    const QString name = widget.attribute(QStringLiteral("class"));
    if (!classes.contains(name))
        classes << name;
    for (const QDomElement &child : children(widget, QStringLiteral("widget")))
        usedClasses(child, classes);
}

// The custom classes as Designer describes them, from the plugins.
void writeCustomWidgets(QDomDocument &document, QDomElement ui, const QString &pluginDir,
                        QWidget *form)
{
    // A plain builder is enough here: it serves only to find the plugins in the directory.
    QFormBuilder builder;
    builder.setPluginPath({pluginDir});
    QStringList classes;
    usedClasses(firstChild(ui, QStringLiteral("widget")), classes);
    QDomElement list = document.createElement(QStringLiteral("customwidgets"));
    for (QDesignerCustomWidgetInterface *plugin : builder.customWidgets()) {
        // The directory may offer more classes than this form uses, and those get no entry.
        if (!classes.contains(plugin->name()))
            continue;
        // The base class of the widget the form holds.
        QString extends = QStringLiteral("QWidget");
        for (QObject *object : form->findChildren<QObject *>()) {
            // Compares the exact class name, so an object of a derived class does not count. If no
            // object below the form matches, the entry says QWidget.
            if (QString::fromLatin1(object->metaObject()->className()) == plugin->name()) {
                extends = QString::fromLatin1(object->metaObject()->superClass()->className());
                break;
            }
        }
        QDomElement entry = document.createElement(QStringLiteral("customwidget"));
        // Adds one child element holding plain text to the current entry. The calls below fix the
        // order: class, extends, header.
        const auto add = [&](const char *tag, const QString &text) {
            QDomElement e = document.createElement(QString::fromLatin1(tag));
            e.appendChild(document.createTextNode(text));
            entry.appendChild(e);
        };
        add("class", plugin->name());
        add("extends", extends);
        add("header", plugin->includeFile());
        list.appendChild(entry);
    }
    ui.appendChild(list);
}

} // namespace

std::unique_ptr<QWidget> loadForm(const QString &pluginDir, const QByteArray &ui, QString *error)
{
    QFormBuilder builder;
    builder.setPluginPath({pluginDir});
    // QBuffer needs a QByteArray it may modify, so it works on a copy of the const input.
    QByteArray data = ui;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    std::unique_ptr<QWidget> form(builder.load(&buffer));
    // The message is taken after a successful load as well, so callers judge success by the
    // returned pointer and not by this text. Passing null for error skips it.
    if (error)
        *error = builder.errorString();
    return form;
}

QByteArray saveForm(const QString &pluginDir, QWidget *form, const QByteArray &original)
{
    QDomDocument stored;
    stored.setContent(original);
    const QDomElement storedUi = stored.documentElement();
    StoredNames names;
    // The form itself is passed as top, so its geometry is written only if the original stores it.
    collect(firstChild(storedUi, QStringLiteral("widget")), names, true);

    // The builder gets its own copy of names, since the passes below still need them.
    StoringFormBuilder builder(pluginDir, names);
    QByteArray written;
    QBuffer buffer(&written);
    buffer.open(QIODevice::WriteOnly);
    builder.save(&buffer, form);

    // The builder can only write to a device, so its output is parsed again to be edited as a
    // tree.
    QDomDocument document;
    document.setContent(written);
    QDomElement ui = document.documentElement();
    // Inner parts go first, so that the later passes, above all the list of used classes, see only
    // the widgets the form stores.
    dropInnerParts(firstChild(ui, QStringLiteral("widget")), names);
    writeEnumerations(document, firstChild(ui, QStringLiteral("widget")), form, names);
    writeCustomWidgets(document, ui, pluginDir, form);
    // The tab order and the resource files are the form's own records, which Designer keeps.
    for (const char *tag : {"tabstops", "resources"}) {
        const QDomElement kept = firstChild(storedUi, QString::fromLatin1(tag));
        // A node belongs to the document that made it, so the element is imported as a deep copy
        // before it is appended. A form without a tab order or resources simply gets no such
        // element.
        if (!kept.isNull())
            ui.appendChild(document.importNode(kept, true));
    }
    // Indents by one space per level, as Designer does.
    return document.toByteArray(1);
}

} // namespace formtest
