// Message boxes of both programs: a beep, then a modal QMessageBox with the exact title,
// text and icon. Tests install a hook that records each box and answers it instead.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "base/messages.h"

namespace ui {

enum class Answer { Ok, Yes, No, Cancel };

struct MessageRequest {
    MsgIcon icon;
    QString title;
    QString text;
    enum Buttons { OkOnly, YesNo, YesNoCancel } buttons;
};

// Shows a message with an OK button.
void ShowMessage(QWidget* parent, MsgIcon icon, const QString& title, const QString& text);
// Question beep and a Yes/No box; true for Yes.
bool AskYesNo(QWidget* parent, const QString& title, const QString& text);
// Yes/No/Cancel box.
Answer AskYesNoCancel(QWidget* parent, const QString& title, const QString& text);

// Test hook: when set, every box is passed to it instead of being shown, and its answer is
// used. Pass an empty function to show real boxes again.
using MessageHook = std::function<Answer(const MessageRequest&)>;
void SetMessageHook(MessageHook hook);

// The MessageSink of the UI: shows the boxes over `parent`, from any thread. A call from a
// worker thread blocks that worker until the user has answered on the GUI thread.
class WidgetMessageSink : public MessageSink {
  public:
    explicit WidgetMessageSink(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    void Show(MsgIcon icon, const std::string& title, const std::string& text) override;
    bool AskYesNo(const std::string& title, const std::string& text) override;

  private:
    QWidget* parent_;
};

}  // namespace ui
