// Records the message boxes a GUI test causes and answers them, instead of showing them.
#pragma once

#include <QString>
#include <deque>
#include <vector>

#include "ui/message_box.h"

class MessageRecorder {
  public:
    // Installs itself as the message hook; every box is recorded and answered with the next
    // queued answer (Yes for questions and Ok otherwise when the queue is empty).
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void QueueAnswer(ui::Answer answer) { answers_.push_back(answer); }
    const std::vector<ui::MessageRequest>& Boxes() const { return boxes_; }
    // Titles and texts joined as "title|text" for compact expectations.
    std::vector<QString> Summary() const;
    void Clear() { boxes_.clear(); }

  private:
    std::vector<ui::MessageRequest> boxes_;
    std::deque<ui::Answer> answers_;
};
