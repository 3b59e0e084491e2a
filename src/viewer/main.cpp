// graph-viewer: opens, draws, scrolls and prints graph recordings. A .GRS or .GRT file named
// on the command line is opened at start.
#include <QApplication>
#include <QScreen>
#include <QTimer>

#include "viewer/viewer_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ViewerWindow window;
    // Fill the screen even where no window manager honours the maximised state.
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.showMaximized();
    // Opened once the window is up, so that its messages have their owner on screen.
    const QStringList arguments = QCoreApplication::arguments();
    QTimer::singleShot(0, &window, [&window, arguments] { window.OpenFromArguments(arguments); });
    return app.exec();
}
