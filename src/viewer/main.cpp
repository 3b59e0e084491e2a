// graph-viewer: opens, draws, scrolls and prints graph recordings.
#include <QApplication>
#include <QScreen>

#include "viewer/viewer_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ViewerWindow window;
    // Fill the screen even where no window manager honours the maximised state.
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.showMaximized();
    return app.exec();
}
