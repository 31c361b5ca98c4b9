#include "filedialog.h"

#include "application.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>

namespace ui {

QStringList qtNameFilters(const QString &filter)
{
    QStringList filters;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + parts[i + 1].split(QLatin1Char(';')).join(' ')
                + QLatin1Char(')');
    return filters;
}

QString withDefaultSuffix(const QString &name, const QString &suffix)
{
    if (suffix.isEmpty() || name.isEmpty())
        return name;
    const QString last = name.section(QLatin1Char('/'), -1);
    if (last.isEmpty() || last.contains(QLatin1Char('.')))
        return name;
    return name + QLatin1Char('.') + suffix;
}

std::optional<QString> QtFileDialogRunner::run(const FileDialogRequest &request)
{
    QFileDialog dialog(request.parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    const bool open = request.kind == FileDialogKind::Open;
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Unless told otherwise, any name is accepted, also in an open dialog: the handler's own
    // open reports a missing file or folder.
    dialog.setFileMode(open && request.fileMustExist ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
    const QStringList filters = qtNameFilters(request.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty()) {
        dialog.selectFile(request.fileName);
        // Qt offers a name in a missing folder relative to the folder it shows instead, cut
        // short by that folder's path; the name is then not the one remembered.
        if (!QFileInfo(request.fileName).absoluteDir().exists()) {
            if (auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(request.fileName);
        }
    }
    // The detail view's size, type and date columns take the width of what they show, and the
    // dialog opens wide enough for them beside a name column of Qt's width.
    if (auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = details->header();
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    const QFontMetrics metrics(dialog.font());
    dialog.resize(dialog.sizeHint().expandedTo(
        QSize(metrics.horizontalAdvance(QLatin1Char('x')) * 110, metrics.height() * 30)));
    dialog.setSizeGripEnabled(request.resizable);
    if (!request.resizable)
        dialog.setFixedSize(dialog.size());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // A full name in the name field is the name confirmed. Qt would take it relative to the
    // folder it shows whenever a file of that relative name exists there, and give that file.
    if (auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
        const QString typed = name->text();
        if (QDir::isAbsolutePath(typed) && !typed.contains(QLatin1Char('"')))
            return typed;
    }
    return dialog.selectedFiles().constFirst();
}

FileDialog::FileDialog(FileDialogKind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    // A component, not a control: never seen, never focused, never in the way of the mouse.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(0, 0);
    hide();
}

bool FileDialog::Execute()
{
    FileDialogRequest request;
    request.kind = m_kind;
    request.filter = m_filter;
    request.defaultSuffix = m_defaultExt;
    request.fileName = m_fileName;
    request.overwritePrompt = m_options.testFlag(ofOverwritePrompt);
    request.fileMustExist = m_options.testFlag(ofFileMustExist);
    request.resizable = m_options.testFlag(ofEnableSizing);
    request.parent = parentWidget() ? parentWidget()->window() : nullptr;
    const std::optional<QString> chosen = Application::instance().fileDialogRunner().run(request);
    if (!chosen)
        return false;
    m_fileName = withDefaultSuffix(*chosen, m_defaultExt);
    return true;
}

OpenFileDialog::OpenFileDialog(QWidget *parent)
    : FileDialog(FileDialogKind::Open, parent)
{ }

SaveFileDialog::SaveFileDialog(QWidget *parent)
    : FileDialog(FileDialogKind::Save, parent)
{ }

} // namespace ui
