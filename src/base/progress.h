// The progress dialog of a transfer as the core sees it: a bar that advances by a fixed step
// and a second text line that tells the current stage. The UI implements it on its progress
// dialog (marshalled to the GUI thread); tests record the calls.
#pragma once

#include <string>
#include <vector>

class ProgressSink {
  public:
    virtual ~ProgressSink() = default;
    virtual void SetStageText(const std::string& text) = 0;
    virtual void Step() = 0;
};

class RecordingProgressSink : public ProgressSink {
  public:
    void SetStageText(const std::string& text) override { texts.push_back(text); }
    void Step() override { ++steps; }
    std::vector<std::string> texts;
    int steps = 0;
};
