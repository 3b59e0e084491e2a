/*
 * Builds the scroll tool window and turns everything that happens to its bar into ScrollRequest
 * signals for the owner. Bar actions go through OnAction. Keys go through HandleKey, which is
 * reached both from the tool's own key handler and from a filter on the bar. Value changes that
 * the owner did not make go through OnValueChanged. The owner answers with SetRange or
 * SetPosition, which record position_ so that the owner's own updates are not sent back to it as
 * thumb requests.
 */
#include "viewer/scroll_tool.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <climits>

namespace {

// The bar holds an int, so 64-bit counts are clamped to 0 .. INT_MAX; a negative count or position
// shows as 0.
int ToBar(std::int64_t v) {
    return int(std::clamp<std::int64_t>(v, 0, INT_MAX));
}

// A plain QWidget reads as a filler to assistive tools; the tool is a window of its own.
QAccessibleInterface* ScrollToolAccessible(const QString& className, QObject* object) {
    // Only the widget named "ScrollTool" gets the window role; returning nullptr leaves every
    // other widget to the default interfaces.
    if (className == QLatin1String("ScrollTool") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

}  // namespace

ScrollTool::ScrollTool(QWidget* owner) : QWidget(owner, Qt::Tool) {
    // The static makes the factory install once per process, on the first tool built; later tools
    // skip it.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(ScrollToolAccessible);
        return true;
    }();
    (void)factoryInstalled;
    setObjectName("ScrollTool");
    setWindowTitle("Graph Scroll Tool");
    setAccessibleName("Graph Scroll Tool");
    auto* layout = new QVBoxLayout(this);
    bar_ = new QScrollBar(Qt::Horizontal, this);
    bar_->setObjectName("scrollBar");
    bar_->setAccessibleName("Graph Scroll Tool");
    bar_->setSingleStep(1);
    // A page of the bar is 100, the same hundred-point page that PageLeft and PageRight move the
    // view by.
    bar_->setPageStep(100);
    // The bar takes the keyboard focus so that the keys reach it; they are read before the
    // bar's own key handling, which would page the other way.
    bar_->setFocusPolicy(Qt::StrongFocus);
    // The tool filters its own bar, so eventFilter sees the bar's key presses first.
    bar_->installEventFilter(this);
    setFocusProxy(bar_);
    layout->addWidget(bar_);
    resize(420, bar_->sizeHint().height() + 20);
    connect(bar_, &QScrollBar::actionTriggered, this, &ScrollTool::OnAction);
    connect(bar_, &QScrollBar::valueChanged, this, &ScrollTool::OnValueChanged);
}

void ScrollTool::SetRange(std::int64_t total, std::int64_t position) {
    // Signals are blocked so that changing the range and the value fires no valueChanged, which
    // would otherwise come back to the owner as a Thumb request.
    const QSignalBlocker block(bar_);
    position_ = ToBar(position);
    bar_->setRange(0, ToBar(total));
    bar_->setValue(position_);
}

void ScrollTool::SetPosition(std::int64_t position) {
    position_ = ToBar(position);
    // position_ is set before the bar moves, so the valueChanged that follows matches it and
    // OnValueChanged does not echo it.
    bar_->setSliderPosition(position_);
}

std::optional<ScrollRequest> ScrollTool::KeyRequest(int key) {
    switch (key) {
        case Qt::Key_Home:
            return ScrollRequest::LeftEdge;
        case Qt::Key_End:
            return ScrollRequest::RightEdge;
        case Qt::Key_Left:
            return ScrollRequest::LineLeft;
        case Qt::Key_Right:
            return ScrollRequest::LineRight;
        case Qt::Key_PageUp:
            return ScrollRequest::PageLeft;
        case Qt::Key_PageDown:
            return ScrollRequest::PageRight;
        default:
            return std::nullopt;
    }
}

bool ScrollTool::HandleKey(QKeyEvent* event) {
    // Keys held with Control, Alt or Meta pass on untouched; Shift alone does not stop them.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const auto request = KeyRequest(event->key());
    if (!request)
        return false;
    // The slider position goes along, but only Thumb requests use it, and no key yields Thumb.
    emit ScrollRequested(*request, bar_->sliderPosition());
    return true;
}

void ScrollTool::keyPressEvent(QKeyEvent* event) {
    if (!HandleKey(event))
        QWidget::keyPressEvent(event);
}

// Returning true ends the key press here, so the bar's own paging never sees it.
bool ScrollTool::eventFilter(QObject* watched, QEvent* event) {
    if (watched == bar_ && event->type() == QEvent::KeyPress &&
        HandleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void ScrollTool::OnAction(int action) {
    // Any action not listed, such as the no-action value, stays EndScroll, which ApplyScroll
    // refuses without touching the view.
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
    // The slider position is sent, not the value: while actionTriggered runs, the position already
    // reflects the action but the value has not followed yet.
    emit ScrollRequested(request, bar_->sliderPosition());
}

void ScrollTool::OnValueChanged(int value) {
    // A value the owner has not set came from outside the bar's own actions (an assistive
    // tool's value interface, a program): the view follows it like a thumb position.
    if (value != position_)
        emit ScrollRequested(ScrollRequest::Thumb, value);
}

void ScrollTool::closeEvent(QCloseEvent* event) {
    // The window closes. Closed lets the owner uncheck its menu item and drop its pointer to the
    // tool.
    event->accept();
    emit Closed();
}
