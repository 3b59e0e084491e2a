// Messages that the session threads and setup dialogs send to the main window. Each is a
// custom event type whose number is the message's fixed value.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

enum ThreadMessage : int {
    UM_RUN_TREND = 11110,
    UM_OPEN_TREND_WINDOW = 11111,
    UM_MULTIDROP_STARTED = 11112,
    UM_MULTIDROP_ENDED = 11113,
    UM_TREND_ENDED = 11114,
    UM_RUN_MULTIDROP = 11115,
    UM_RUN_SINGLE = 11117,
    UM_SINGLE_ENDED = 11118,
};

inline QEvent::Type EventTypeOf(ThreadMessage message) {
    return static_cast<QEvent::Type>(static_cast<int>(message));
}

// Queues the message to `target` and returns at once (from any thread).
void PostThreadMessage(QObject* target, ThreadMessage message);
// Delivers the message to `target` on its thread and returns when it has been handled.
void SendThreadMessage(QObject* target, ThreadMessage message);
