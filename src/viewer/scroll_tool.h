// The "Graph Scroll Tool": a small tool window with one horizontal scroll bar over the whole
// recording (range 0 .. total samples, position = first sample of the view). Every request
// of the bar is passed on as a ScrollRequest; the owner moves the view and sets the
// position back.
#pragma once

#include <QWidget>
#include <cstdint>

#include "viewer/view_range.h"

class QScrollBar;

class ScrollTool : public QWidget {
    Q_OBJECT
  public:
    explicit ScrollTool(QWidget* owner);

    void SetRange(std::int64_t total, std::int64_t position);
    // Moves the box to the first sample of the view.
    void SetPosition(std::int64_t position);
    QScrollBar* Bar() const { return bar_; }

  signals:
    void ScrollRequested(ScrollRequest request, qint64 thumbPosition);
    // The user closed the window.
    void Closed();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void OnAction(int action);
    QScrollBar* bar_;
};
