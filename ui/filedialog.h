#pragma once

#include <QString>
#include <QWidget>

#include <optional>

// The standard open and save file dialogs. A dialog is a component of its form: it sits in the
// form's description (a hidden, zero-size child widget) with its filter, default extension and
// file name, and runs the real dialog through the application object's FileDialogRunner, which
// tests replace with a scripted one.
namespace ui {

enum class FileDialogKind { Open, Save };

// What a dialog is asked to show.
struct FileDialogRequest
{
    FileDialogKind kind = FileDialogKind::Open;
    QString filter; // "Description|*.ext" pairs; empty lists every file
    QString defaultSuffix; // without the dot; empty for none
    QString fileName; // offered when the dialog opens
    bool overwritePrompt = false; // ask before a confirmed name replaces an existing file
    bool fileMustExist = false; // confirm only the name of an existing file
    bool resizable = true; // otherwise the dialog keeps the size it opens at
    QWidget *parent = nullptr;
};

class FileDialogRunner
{
public:
    virtual ~FileDialogRunner() = default;
    // The full name the user confirmed, or nothing on cancel.
    virtual std::optional<QString> run(const FileDialogRequest &request) = 0;
};

// QFileDialog: Qt's own widgets rather than the desktop's, so that every option holds on every
// desktop (the editor's: no overwrite prompt, open dialogs accept names and folders that do not
// exist). The name offered comes whole into the name field, also when its folder is missing,
// and the dialog opens wide enough for the columns of its detail view.
class QtFileDialogRunner : public FileDialogRunner
{
public:
    std::optional<QString> run(const FileDialogRequest &request) override;
};

// "Bitmap|*.bmp" (pairs separated by "|") as Qt's name filters: "Bitmap (*.bmp)".
QStringList qtNameFilters(const QString &filter);

// `name` with ".suffix" added when its last path component has no extension.
QString withDefaultSuffix(const QString &name, const QString &suffix);

class FileDialog : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(QString DefaultExt READ DefaultExt WRITE SetDefaultExt)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(TOpenOptions Options READ Options WRITE SetOptions)

public:
    enum TOpenOption {
        // A save dialog asks before a confirmed name replaces an existing file.
        ofOverwritePrompt = 0x1,
        // No read-only check box. Qt's dialog never has one: it is always hidden.
        ofHideReadOnly = 0x2,
        // An open dialog confirms only the name of an existing file.
        ofFileMustExist = 0x4,
        // The user can resize the dialog.
        ofEnableSizing = 0x8,
    };
    Q_DECLARE_FLAGS(TOpenOptions, TOpenOption)
    Q_FLAG(TOpenOptions)

    const QString &Filter() const { return m_filter; }
    void SetFilter(const QString &filter) { m_filter = filter; }
    const QString &DefaultExt() const { return m_defaultExt; }
    void SetDefaultExt(const QString &suffix) { m_defaultExt = suffix; }
    // The initial name until a name is confirmed, then the last confirmed full name.
    const QString &FileName() const { return m_fileName; }
    void SetFileName(const QString &name) { m_fileName = name; }
    // ofHideReadOnly and ofEnableSizing unless the form says otherwise.
    TOpenOptions Options() const { return m_options; }
    void SetOptions(TOpenOptions options) { m_options = options; }

    // Shows the dialog; true when the user confirmed a name, which FileName() then holds.
    bool Execute();

protected:
    FileDialog(FileDialogKind kind, QWidget *parent);

private:
    FileDialogKind m_kind;
    QString m_filter;
    QString m_defaultExt;
    QString m_fileName;
    TOpenOptions m_options = TOpenOptions(ofHideReadOnly | ofEnableSizing);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(FileDialog::TOpenOptions)

class OpenFileDialog : public FileDialog
{
    Q_OBJECT
public:
    explicit OpenFileDialog(QWidget *parent = nullptr);
};

class SaveFileDialog : public FileDialog
{
    Q_OBJECT
public:
    explicit SaveFileDialog(QWidget *parent = nullptr);
};

} // namespace ui
