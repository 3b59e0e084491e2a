/*
 * Delivers ThreadMessage values to a QObject as custom events, queued or synchronously.
 */
#include "shell/thread_messages.h"

#include "ui/gui_thread.h"

void PostThreadMessage(QObject* target, ThreadMessage message) {
    // postEvent takes ownership of the heap event and deletes it after delivery.
    QCoreApplication::postEvent(target, new QEvent(EventTypeOf(message)));
}

void SendThreadMessage(QObject* target, ThreadMessage message) {
    ui::RunOnGuiThreadBlocking([target, message] {
        QEvent event(EventTypeOf(message));
        QCoreApplication::sendEvent(target, &event);
    });
}
