// How core code asks the user something or tells them about a failure. The core never
// shows a window; the UI implements this interface (beep, then a message box owned by
// the main window) and tests implement it with a recorder.
#pragma once

#include <string>
#include <vector>

enum class MsgIcon { Error, Exclamation, Question, Information };

class MessageSink {
  public:
    virtual ~MessageSink() = default;
    // Beep, then show a modal box with the exact title and text; returns when it is closed.
    virtual void Show(MsgIcon icon, const std::string& title, const std::string& text) = 0;
    // Question beep, then a Yes/No box; true for Yes.
    virtual bool AskYesNo(const std::string& title, const std::string& text) = 0;
};

// Keeps every message in order and answers questions with a fixed reply.
class RecordingMessageSink : public MessageSink {
  public:
    struct Record {
        MsgIcon icon;
        std::string title;
        std::string text;
    };
    void Show(MsgIcon icon, const std::string& title, const std::string& text) override {
        records.push_back({icon, title, text});
    }
    bool AskYesNo(const std::string& title, const std::string& text) override {
        records.push_back({MsgIcon::Question, title, text});
        return answer;
    }
    std::vector<Record> records;
    bool answer = true;
};

// A sink that shows nothing (used where no user is present, such as the simulator).
class SilentMessageSink : public MessageSink {
  public:
    void Show(MsgIcon, const std::string&, const std::string&) override {}
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
};
