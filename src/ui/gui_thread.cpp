/*
 * Runs code on the GUI thread. With no application object, both helpers call fn at once on the
 * calling thread.
 */
#include "ui/gui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace ui {

bool OnGuiThread() {
    auto* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

void RunOnGuiThreadBlocking(const std::function<void()>& fn) {
    // Already on the GUI thread, a blocking queued call would wait on itself forever, so fn runs
    // directly.
    if (OnGuiThread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::BlockingQueuedConnection);
}

void PostToGuiThread(std::function<void()> fn) {
    auto* app = QCoreApplication::instance();
    if (app == nullptr) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

}  // namespace ui
