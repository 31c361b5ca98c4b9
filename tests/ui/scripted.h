#pragma once

#include "ui/application.h"
#include "ui/filedialog.h"

#include <QString>

#include <deque>
#include <optional>
#include <vector>

// Test doubles for the application object: a recorder in place of the message boxes and a
// scripted file dialog that answers from a queue and keeps what it was asked to show.
namespace testing_support {

struct Box
{
    enum Kind { Error, Warning } kind;
    QString caption;
    QString text;
    friend bool operator==(const Box &, const Box &) = default;
};

class BoxRecorder : public ui::MessagePresenter
{
public:
    void showError(const QString &caption, const QString &text) override
    {
        boxes.push_back({Box::Error, caption, text});
    }
    void showWarning(const QString &caption, const QString &text) override
    {
        boxes.push_back({Box::Warning, caption, text});
    }
    std::vector<QString> texts() const
    {
        std::vector<QString> result;
        for (const Box &box : boxes)
            result.push_back(box.text);
        return result;
    }
    std::vector<Box> boxes;
};

class ScriptedDialogs : public ui::FileDialogRunner
{
public:
    std::optional<QString> run(const ui::FileDialogRequest &request) override
    {
        requests.push_back(request);
        if (answers.empty())
            return std::nullopt;
        const std::optional<QString> next = answers.front();
        answers.pop_front();
        return next;
    }
    // The next dialog confirms `name`; std::nullopt cancels it.
    void answer(const std::optional<QString> &name) { answers.push_back(name); }

    std::deque<std::optional<QString>> answers;
    std::vector<ui::FileDialogRequest> requests;
};

// Installs both doubles on the application object for one test.
class ScriptedApplication
{
public:
    ScriptedApplication()
    {
        ui::Application::instance().setTitle(QStringLiteral("Tovrik Toolbar Editor"));
        ui::Application::instance().setPresenter(&boxes);
        ui::Application::instance().setFileDialogRunner(&dialogs);
    }
    ~ScriptedApplication()
    {
        ui::Application::instance().setPresenter(nullptr);
        ui::Application::instance().setFileDialogRunner(nullptr);
    }
    ScriptedApplication(const ScriptedApplication &) = delete;
    ScriptedApplication &operator=(const ScriptedApplication &) = delete;

    BoxRecorder boxes;
    ScriptedDialogs dialogs;
};

} // namespace testing_support
