#include "ui/application.h"

#include <QApplication>

#include <gtest/gtest.h>

// The main() of every GUI test: Qt's offscreen platform (unless the caller chose one) with
// the editor's own process settings and style.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ui::Application::prepareProcess();
    // So that the binary also runs by hand, outside CTest.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ui::Application::applyStyle();
    ui::Application::snapPointerToPixels();
    return RUN_ALL_TESTS();
}
