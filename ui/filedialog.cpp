#include "filedialog.h"

#include "application.h"

#include <QFileDialog>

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
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(request.kind == FileDialogKind::Open ? QFileDialog::AcceptOpen
                                                              : QFileDialog::AcceptSave);
    // Any name is accepted, also in an open dialog: the handler's own open reports a missing
    // file or folder.
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = qtNameFilters(request.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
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
