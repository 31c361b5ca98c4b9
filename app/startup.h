#pragma once

// What the program sets up between creating the QApplication and building the main window:
// the classic style, the pointer in whole pixels, the title and the window's font as every
// widget's. ui::Application::prepareProcess() runs before the QApplication exists.
void setUpEditorApplication();
