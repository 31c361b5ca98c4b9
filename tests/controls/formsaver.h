#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <memory>

// Reads and writes a form the way Qt Designer does, with Qt's own form builder (QFormBuilder)
// and the program's Designer plugins, for the round trip of Form1.ui.
//
// Designer writes back what a form stored: the same settings of every widget, read from the
// widgets, plus each widget's geometry, with the custom classes described by the plugins, and
// the form's tab order and resource files. The form builder of Qt 6 cannot write enumeration
// properties at all (it reports "the type is not supported yet"), so this saver writes those
// itself, in Designer's notation (Class::value, and value|value for a set).
namespace formtest {

// The form built from `ui`, with the widgets of the plugins in `pluginDir`; nullptr and a
// message in `error` when it cannot be read.
std::unique_ptr<QWidget> loadForm(const QString &pluginDir, const QByteArray &ui, QString *error);

// `form` (built from `original`) written back as Designer would save it unchanged.
QByteArray saveForm(const QString &pluginDir, QWidget *form, const QByteArray &original);

} // namespace formtest
