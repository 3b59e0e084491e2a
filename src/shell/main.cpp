#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setObjectName("Torvik Electronic Co., Ltd.");
    window.setWindowTitle("Torvik Electronic Co., Ltd.");
    window.showMaximized();
    return app.exec();
}
