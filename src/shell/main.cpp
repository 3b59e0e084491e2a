// setting-tool: composes, transfers and files the parameter sets of the panel controllers.
#include <QApplication>
#include <QScreen>

#include "base/files.h"
#include "editor/level_dialogs.h"
#include "editor/option_dialogs.h"
#include "editor/param_printout.h"
#include "shell/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The startup folder is the current folder at program start.
    SetStartupDir(CurrentDir());
    RegisterOptionDialogs();
    RegisterLevelDialogs();
    RegisterParameterPrintout();
    auto* window = new MainWindow(MainWindow::Options{});
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Fill the screen even where no window manager honours the maximised state.
    window->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window->showMaximized();
    return app.exec();
}
