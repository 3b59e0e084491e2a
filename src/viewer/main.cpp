// graph-viewer: opens, draws, scrolls and prints graph recordings.
#include <QApplication>

#include "viewer/viewer_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ViewerWindow window;
    window.showMaximized();
    return app.exec();
}
