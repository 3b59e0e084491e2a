/*
 * Installs a message hook for the recorder's lifetime: each request is appended to the record and
 * answered from the front of the queue, or by button kind when the queue is empty; the destructor
 * resets the hook to an empty one.
 */
#include "support/message_recorder.h"

MessageRecorder::MessageRecorder() {
    ui::SetMessageHook([this](const ui::MessageRequest& request) {
        boxes_.push_back(request);
        if (!answers_.empty()) {
            const ui::Answer a = answers_.front();
            answers_.pop_front();
            return a;
        }
        return request.buttons == ui::MessageRequest::OkOnly ? ui::Answer::Ok : ui::Answer::Yes;
    });
}

MessageRecorder::~MessageRecorder() {
    ui::SetMessageHook({});
}

std::vector<QString> MessageRecorder::Summary() const {
    std::vector<QString> out;
    for (const auto& b : boxes_)
        out.push_back(b.title + "|" + b.text);
    return out;
}
