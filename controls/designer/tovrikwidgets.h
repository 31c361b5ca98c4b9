#pragma once

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <functional>

// One of the program's widget classes as Qt Designer shows it: its name, header, widget-box
// entry and how a widget of it is made in a form being designed.
class DesignerWidget : public QDesignerCustomWidgetInterface
{
public:
    struct Description
    {
        QString name; // the class, as a form's description names it
        QString includeFile;
        QString toolTip;
        QString domXml; // what a new widget from the widget box starts with
        QString iconResource; // empty for Designer's own icon
        std::function<QWidget *(QWidget *parent)> create;
    };

    explicit DesignerWidget(Description description);

    QString name() const override { return m_description.name; }
    QString group() const override;
    QString toolTip() const override { return m_description.toolTip; }
    QString whatsThis() const override { return m_description.toolTip; }
    QString includeFile() const override { return m_description.includeFile; }
    QIcon icon() const override;
    bool isContainer() const override { return false; }
    QWidget *createWidget(QWidget *parent) override { return m_description.create(parent); }
    bool isInitialized() const override { return m_initialized; }
    void initialize(QDesignerFormEditorInterface *) override { m_initialized = true; }
    QString domXml() const override { return m_description.domXml; }

private:
    Description m_description;
    bool m_initialized = false;
};

// Every widget class of our own that Form1.ui uses, in one plugin, so that Designer opens the
// form with the real widgets and reads, shows and writes their properties: TKestGraphicButton,
// TShape, TImage, TListBox and the two file dialog components.
class TovrikWidgets : public QObject, public QDesignerCustomWidgetCollectionInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")
    Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)

public:
    explicit TovrikWidgets(QObject *parent = nullptr);
    ~TovrikWidgets() override;

    QList<QDesignerCustomWidgetInterface *> customWidgets() const override { return m_widgets; }

private:
    QList<QDesignerCustomWidgetInterface *> m_widgets;
};
