/*
 * Shows message boxes through Run. A hook, once set, answers every request in place of a box and
 * without a beep. WidgetMessageSink lets other threads show a box and wait for the answer.
 */
#include "ui/message_box.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/gui_thread.h"

namespace ui {

namespace {

// A function-local static that stays empty until SetMessageHook fills it.
MessageHook& Hook() {
    static MessageHook hook;
    return hook;
}

QMessageBox::Icon ToQt(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Error:
            return QMessageBox::Critical;
        case MsgIcon::Exclamation:
            return QMessageBox::Warning;
        case MsgIcon::Question:
            return QMessageBox::Question;
        case MsgIcon::Information:
            return QMessageBox::Information;
    }
    // Reached only by a value outside the four icons.
    return QMessageBox::NoIcon;
}

Answer Run(QWidget* parent, const MessageRequest& request) {
    if (Hook())
        return Hook()(request);
    QApplication::beep();
    QMessageBox box(ToQt(request.icon), request.title, request.text, QMessageBox::NoButton, parent);
    switch (request.buttons) {
        case MessageRequest::OkOnly:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MessageRequest::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case MessageRequest::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    // Any other result, including Ok, becomes Answer::Ok.
    switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Cancel:
            return Answer::Cancel;
        default:
            return Answer::Ok;
    }
}

}  // namespace

void SetMessageHook(MessageHook hook) {
    Hook() = std::move(hook);
}

void ShowMessage(QWidget* parent, MsgIcon icon, const QString& title, const QString& text) {
    Run(parent, {icon, title, text, MessageRequest::OkOnly});
}

bool AskYesNo(QWidget* parent, const QString& title, const QString& text) {
    return Run(parent, {MsgIcon::Question, title, text, MessageRequest::YesNo}) == Answer::Yes;
}

Answer AskYesNoCancel(QWidget* parent, const QString& title, const QString& text) {
    return Run(parent, {MsgIcon::Question, title, text, MessageRequest::YesNoCancel});
}

void WidgetMessageSink::Show(MsgIcon icon, const std::string& title, const std::string& text) {
    // The lambda captures title and text by reference; the blocking call returns only after it has
    // run.
    RunOnGuiThreadBlocking([&] {
        ShowMessage(parent_, icon, QString::fromStdString(title), QString::fromStdString(text));
    });
}

bool WidgetMessageSink::AskYesNo(const std::string& title, const std::string& text) {
    bool yes = false;
    // yes is written on the GUI thread and read here only after the call has waited for it.
    RunOnGuiThreadBlocking([&] {
        yes = ui::AskYesNo(parent_, QString::fromStdString(title), QString::fromStdString(text));
    });
    return yes;
}

}  // namespace ui
