#include "viewer/scroll_tool.h"

#include <QCloseEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <climits>

namespace {

int ToBar(std::int64_t v) {
    return int(std::clamp<std::int64_t>(v, 0, INT_MAX));
}

}  // namespace

ScrollTool::ScrollTool(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName("ScrollTool");
    setWindowTitle("Graph Scroll Tool");
    auto* layout = new QVBoxLayout(this);
    bar_ = new QScrollBar(Qt::Horizontal, this);
    bar_->setObjectName("scrollBar");
    bar_->setAccessibleName("Graph Scroll Tool");
    bar_->setSingleStep(1);
    bar_->setPageStep(100);
    layout->addWidget(bar_);
    resize(420, bar_->sizeHint().height() + 20);
    connect(bar_, &QScrollBar::actionTriggered, this, &ScrollTool::OnAction);
}

void ScrollTool::SetRange(std::int64_t total, std::int64_t position) {
    const QSignalBlocker block(bar_);
    bar_->setRange(0, ToBar(total));
    bar_->setValue(ToBar(position));
}

void ScrollTool::SetPosition(std::int64_t position) {
    bar_->setSliderPosition(ToBar(position));
}

void ScrollTool::OnAction(int action) {
    ScrollRequest request = ScrollRequest::EndScroll;
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            request = ScrollRequest::LineLeft;
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            request = ScrollRequest::LineRight;
            break;
        case QAbstractSlider::SliderPageStepSub:
            request = ScrollRequest::PageLeft;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            request = ScrollRequest::PageRight;
            break;
        case QAbstractSlider::SliderMove:
            request = ScrollRequest::Thumb;
            break;
        case QAbstractSlider::SliderToMinimum:
            request = ScrollRequest::LeftEdge;
            break;
        case QAbstractSlider::SliderToMaximum:
            request = ScrollRequest::RightEdge;
            break;
        default:
            break;
    }
    emit ScrollRequested(request, bar_->sliderPosition());
}

void ScrollTool::closeEvent(QCloseEvent* event) {
    event->accept();
    emit Closed();
}
