// The "Graph Scroll Tool": a small tool window with one horizontal scroll bar over the whole
// recording (range 0 .. total samples, position = first sample of the view). Every request
// of the bar is passed on as a ScrollRequest; the owner moves the view and sets the
// position back. The keyboard scrolls too (Home, End, Left, Right, Page Up, Page Down), and
// any other change of the bar's value (an assistive tool setting it, the mouse wheel) moves
// the view to that value.
#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>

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

    // The scroll request of a key: Home and End jump to the start and the end, Left and Right
    // move by one drawn point, Page Up and Page Down by a hundred. Nothing for other keys.
    static std::optional<ScrollRequest> KeyRequest(int key);

  signals:
    void ScrollRequested(ScrollRequest request, qint64 thumbPosition);
    // The user closed the window.
    void Closed();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnAction(int action);
    void OnValueChanged(int value);
    bool HandleKey(QKeyEvent* event);
    QScrollBar* bar_;
    int position_ = 0;  // the position last set by the owner
};
