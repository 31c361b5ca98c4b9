#include "ui/application.h"

#include <QApplication>

#include <gtest/gtest.h>

// GUI tests run on Qt's offscreen platform with the editor's process settings.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ui::Application::prepareProcess();
    // Test discovery runs the binary without CTest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ui::Application::applyStyle();
    return RUN_ALL_TESTS();
}
