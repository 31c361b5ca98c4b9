// Writes a form back as Qt Designer saves it unchanged: form_resave PLUGIN_DIR IN.ui OUT.ui.
// The build makes a second editor from Form1.ui written back this way, for the smoke test.
#include "formsaver.h"

#include <QApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 4) {
        QTextStream(stderr) << "usage: form_resave PLUGIN_DIR IN.ui OUT.ui\n";
        return 2;
    }
    QFile in(args[2]);
    if (!in.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "form_resave: cannot read " << args[2] << "\n";
        return 1;
    }
    const QByteArray original = in.readAll();
    QString error;
    const std::unique_ptr<QWidget> form = formtest::loadForm(args[1], original, &error);
    if (!form) {
        QTextStream(stderr) << "form_resave: " << error << "\n";
        return 1;
    }
    QFile out(args[3]);
    if (!out.open(QIODevice::WriteOnly)
        || out.write(formtest::saveForm(args[1], form.get(), original)) < 0 || !out.flush()) {
        QTextStream(stderr) << "form_resave: cannot write " << args[3] << "\n";
        return 1;
    }
    return 0;
}
