/*
 * Draws a trend session and lets the user scroll it. TrendPlot paints the frame, grid, scale,
 * channel names and the session's points, with everything shifted left by its scroll position.
 * TrendWindow holds the plot above a horizontal scroll bar and sends every bar action through
 * TrendScrollPosition, so the bar and the plot always share one position. Closing the window asks
 * the user first and may request a stop. Deleting it closes the recording. TrendInfoDlg lists the
 * channels read-only, and TrendWindowSink queues the session's callbacks to the GUI thread.
 */
#include "trend/trend_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "trend/trend_set_dialog.h"
#include "ui/gui_thread.h"
#include "ui/message_box.h"

namespace {

// Sample i is drawn at x = kPlotLeft + i, so sample 0 lies on the left axis.
constexpr int kPlotLeft = 50;
// The y of the 100 % line; the grid and scale labels are measured down from it.
constexpr int kPlotTop = 50;
// Holds the same RGB as kTrendDefaultColour; the grid, the sample marks and the title use it.
const QColor kGrey(0xC0, 0xC0, 0xC0);

// Where the channel names stand, channels 1 to 10.
constexpr int kNameX[kTrendRows] = {10, 10, 130, 130, 250, 250, 370, 370, 490, 490};
// The names form two rows of five columns, 120 px apart: channel 1 at (10, 9), channel 2 below it
// at (10, 25), channel 3 at (130, 9).
constexpr int kNameY[kTrendRows] = {9, 25, 9, 25, 9, 25, 9, 25, 9, 25};

// Passing the byte count means the text is read by size, not up to a terminating zero.
QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Text drawn with its top at y: right-aligned ending at x, left-aligned from x, or centred
// on x, as the window's text alignments place it.
enum class Align { Left, Right, Centre };
// drawText places text by its baseline, so the ascent is added to put the top at y. Example: Right
// at x = 40 with a text 28 px wide starts at 12.
void DrawTextAt(QPainter& p, int x, int y, Align align, const QString& text) {
    const QFontMetrics m(p.font());
    const int w = m.horizontalAdvance(text);
    int left = x;
    if (align == Align::Right)
        left = x - w;
    else if (align == Align::Centre)
        left = x - w / 2;
    p.drawText(left, y + m.ascent(), text);
}

}  // namespace

// The layout's plot width becomes the right edge R and its plot height the 0 % line B.
TrendGeometry TrendGeometry::FromLayout(const LayoutValues& layout) {
    return TrendGeometry{layout.plotWidth, layout.plotHeight, layout.trendScaleTextStep,
                         layout.trendClientWidth};
}

// Line moves go 2 px and page moves 10 px. A page move that would cross an end leaves the position
// unchanged, so PageLeft from 5 stays at 5. Example with w = 640: LineRight from 638 gives 640,
// which the clamp cuts to 639. RightEdge asks for w, which also becomes w - 1. When w <= 0 the
// result is always 0.
int TrendScrollPosition(TrendScroll request, int pos, int thumb, int w) {
    int next = pos;
    switch (request) {
        case TrendScroll::LineLeft:
            // Positions 1 and 0 both go to 0 instead of a negative value.
            next = pos == 1 ? 0 : (pos == 0 ? 0 : pos - 2);
            break;
        case TrendScroll::LineRight:
            next = pos < w - 1 ? pos + 2 : pos + 1;
            break;
        case TrendScroll::PageLeft:
            next = pos > 9 ? pos - 10 : pos;
            break;
        case TrendScroll::PageRight:
            next = pos < w - 10 ? pos + 10 : pos;
            break;
        case TrendScroll::ThumbTrack:
        case TrendScroll::ThumbPosition:
            next = thumb;
            break;
        case TrendScroll::LeftEdge:
            next = 0;
            break;
        case TrendScroll::RightEdge:
            next = w;
            break;
    }
    return std::clamp(next, 0, std::max(0, w - 1));
}

// ---- TrendPlot ----

TrendPlot::TrendPlot(const TrendSession& session, const TrendGeometry& geometry, QWidget* parent)
    : QWidget(parent), session_(session), g_(geometry) {
    setObjectName("trendPlot");
    setAccessibleName("Trend graph");
    setAutoFillBackground(true);
    setCursor(Qt::IBeamCursor);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // Every paint sets this font; the TypeWriter hint picks a fixed-pitch font where FixedSys is
    // missing.
    font_ = QFont("FixedSys");
    font_.setStyleHint(QFont::TypeWriter);
    font_.setPixelSize(12);
    font_.setWeight(QFont::Normal);
}

QSize TrendPlot::sizeHint() const {
    // The plot, the marks below it and the title under them.
    return QSize(g_.clientWidth, g_.bottom + 70);
}

// Only the plot moves here; TrendWindow::Scroll sets the bar to the same value.
void TrendPlot::SetScrollPos(int pos) {
    scrollPos_ = pos;
    update();
}

void TrendPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font_);
    const int R = g_.right;
    const int B = g_.bottom;
    const int s = scrollPos_;
    // Every x in the frame, scale and names goes through X, so a larger scroll position moves the
    // drawing left.
    auto X = [s](int x) { return x - s; };

    // Frame: the two axes and the 100 % and 0 % lines.
    p.setPen(QPen(Qt::black, 1));
    // The axes reach 10 px above the 100 % line and 10 px below the 0 % line at B.
    p.drawLine(X(kPlotLeft), 40, X(kPlotLeft), B + 10);
    p.drawLine(X(R), 40, X(R), B + 10);
    p.drawLine(X(40), kPlotTop, X(R), kPlotTop);
    p.drawLine(X(40), B, X(R), B);
    // Grid.
    p.setPen(QPen(kGrey, 0));
    for (int k = 1; k <= 9; ++k)
        p.drawLine(X(48), kPlotTop + k * g_.step, X(R), kPlotTop + k * g_.step);
    // Scale.
    p.setPen(Qt::black);
    // Each label's top is 7 px above the line it names (43 = kPlotTop - 7).
    DrawTextAt(p, X(40), 43, Align::Right, "FR-H");
    DrawTextAt(p, X(40), 43 + 5 * g_.step, Align::Right, "50%");
    DrawTextAt(p, X(40), 43 + 10 * g_.step, Align::Right, "FR-L");
    // Channel names in their colours.
    const auto& channels = session_.Channels();
    // Channels gives the enabled rows in order, so name n is drawn at the n-th position of the
    // table, whatever its setup row.
    for (std::size_t n = 0; n < channels.size() && n < static_cast<std::size_t>(kTrendRows); ++n) {
        p.setPen(ColourOfRef(channels[n].colour));
        DrawTextAt(p, X(kNameX[n]), kNameY[n], Align::Left, Q(channels[n].tag));
    }

    // Points: walk the list under its lock, collecting each channel's vertices and drawing
    // the marks; the lines are drawn after the walk.
    const std::size_t count = channels.size();
    // One polygon per channel. point.y[n] is used directly as a pixel y, so points carry screen
    // coordinates.
    std::vector<QPolygon> lines(count);
    p.setPen(kGrey);
    bool any = false;
    session_.Points().ForEach([&](std::size_t i, const GraphPoint& point) {
        any = true;
        const int x = kPlotLeft + static_cast<int>(i) - s;
        for (std::size_t n = 0; n < count; ++n)
            lines[n] << QPoint(x, point.y[n]);
        // Every 100th sample gets a time and date label. A vertical line is added only from sample
        // 100 on, because sample 0 sits on the left axis. Example: with scroll 0, sample 200 is
        // marked at x = 250.
        if (i % 100 == 0) {
            if (i > 0)
                p.drawLine(x, 40, x, B + 10);
            DrawTextAt(p, x, B + 15, Align::Centre, Q(point.time));
            DrawTextAt(p, x, B + 30, Align::Centre, Q(point.date));
        }
    });
    // With no points, neither the lines nor the title are drawn.
    if (!any)
        return;
    for (std::size_t n = 0; n < count; ++n) {
        p.setPen(QPen(ColourOfRef(channels[n].colour), 1));
        p.drawPolyline(lines[n]);
    }
    p.setPen(kGrey);
    // The title is centred on half of R and moves with the scroll like the rest.
    DrawTextAt(p, R / 2 - s, B + 50, Align::Centre, Q(session_.Settings().title));
}

// ---- TrendWindow ----

TrendWindow::TrendWindow(TrendSession& session, const LayoutValues& layout,
                         const std::atomic<int>& multidropActive, QWidget* mainWindow)
    : QMainWindow(mainWindow, Qt::Window),
      session_(session),
      multidropActive_(multidropActive),
      g_(TrendGeometry::FromLayout(layout)) {
    setObjectName("Trend");
    // A close the user accepts deletes the window, and the destructor then closes the recording.
    setAttribute(Qt::WA_DeleteOnClose);
    const std::string& title = session.Settings().title;
    setWindowTitle(title.empty() ? QString("Trend : (UNTITLED)") : "Trend : " + Q(title));

    QMenuBar* bar = menuBar();
    bar->setObjectName("TK21CTREND");
    QAction* info = bar->addAction("&Information");
    info->setObjectName("Information");
    info->setData(40021);
    connect(info, &QAction::triggered, this, &TrendWindow::ShowInformation);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    plot_ = new TrendPlot(session, g_, central);
    column->addWidget(plot_, 1);
    bar_ = new QScrollBar(Qt::Horizontal, central);
    bar_->setObjectName("trendScroll");
    bar_->setAccessibleName("Trend scroll");
    // The range 0 .. W - 1 matches TrendScrollPosition's clamp. The steps of 2 and 10 match its
    // line and page moves.
    bar_->setRange(0, std::max(0, g_.clientWidth - 1));
    bar_->setSingleStep(2);
    bar_->setPageStep(10);
    bar_->setValue(0);
    column->addWidget(bar_);
    setCentralWidget(central);
    // Qt emits actionTriggered after it has moved the slider position but before it sets the
    // value, so the position Scroll sets replaces Qt's own step. The default case puts the bar
    // back to the plot's position.
    connect(bar_, &QScrollBar::actionTriggered, this, [this](int action) {
        const int pos = plot_->ScrollPos();
        switch (action) {
            case QAbstractSlider::SliderSingleStepSub:
                Scroll(TrendScroll::LineLeft);
                break;
            case QAbstractSlider::SliderSingleStepAdd:
                Scroll(TrendScroll::LineRight);
                break;
            case QAbstractSlider::SliderPageStepSub:
                Scroll(TrendScroll::PageLeft);
                break;
            case QAbstractSlider::SliderPageStepAdd:
                Scroll(TrendScroll::PageRight);
                break;
            case QAbstractSlider::SliderToMinimum:
                Scroll(TrendScroll::LeftEdge);
                break;
            case QAbstractSlider::SliderToMaximum:
                Scroll(TrendScroll::RightEdge);
                break;
            case QAbstractSlider::SliderMove:
                // For a drag, the position Qt has already given the thumb is taken as the target.
                Scroll(TrendScroll::ThumbTrack, bar_->sliderPosition());
                break;
            default:
                bar_->setSliderPosition(pos);
                break;
        }
    });
    // Releasing the thumb commits the final drag position once more.
    connect(bar_, &QScrollBar::sliderReleased, this,
            [this] { Scroll(TrendScroll::ThumbPosition, bar_->sliderPosition()); });

    // At (10, 200), as wide as the trend's client width and tall enough for the plot, its
    // marks and the title; moved up (and at most as tall as the screen) where the screen is
    // too low for that.
    const int menuHeight = bar->sizeHint().height();
    const int barHeight = bar_->sizeHint().height();
    int height = plot_->sizeHint().height() + menuHeight + barHeight;
    int y = 200;
    if (const QScreen* screen =
            mainWindow ? mainWindow->screen() : QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        // The title bar height plus 8 px is allowed for the window frame.
        const int frame = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8;
        height = std::min(height, avail.height() - frame);
        // Example: screen top 0, bottom 767, frame 38, height 600 gives y = clamp(129, 0, 200) =
        // 129.
        y = std::clamp(avail.bottom() - frame - height, avail.top(), 200);
    }
    // 10 px wider than the client width.
    resize(g_.clientWidth + 10, height);
    move(10, y);
}

TrendWindow::~TrendWindow() {
    session_.CloseRecording();
}

// Starts from the plot's position, not the bar's, then sets both to the result so they cannot
// drift apart.
void TrendWindow::Scroll(TrendScroll request, int thumb) {
    const int next = TrendScrollPosition(request, plot_->ScrollPos(), thumb, g_.clientWidth);
    bar_->setSliderPosition(next);
    plot_->SetScrollPos(next);
}

void TrendWindow::ShowInformation() {
    // The flag is read when the dialog opens; nonzero shows "Ignore" for sampling.
    TrendInfoDlg dialog(session_, multidropActive_ != 0, this);
    dialog.exec();
}

void TrendWindow::closeEvent(QCloseEvent* event) {
    // Answering No ignores the event, so the window stays open.
    if (!ui::AskYesNo(this, "Trending Information", "Are You Sure to Stop Trending ?")) {
        event->ignore();
        return;
    }
    // A trend that is not running just closes. A running one gets a stop request and
    // StopRequested.
    if (session_.Running()) {
        session_.RequestStop();
        emit StopRequested();
    }
    event->accept();
}

// ---- TrendInfoDlg ----

TrendInfoDlg::TrendInfoDlg(const TrendSession& session, bool multidropActive, QWidget* parent)
    : QDialog(parent) {
    setObjectName("TrendInfo");
    setWindowTitle("Trend Information");
    auto* top = new QVBoxLayout(this);
    // Every field is owned by the dialog; a width of 0 leaves its width to the layout.
    auto readOnly = [this](const QString& name, const QString& accessible, const QString& text,
                           int width) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(name);
        e->setAccessibleName(accessible);
        e->setReadOnly(true);
        if (width > 0)
            e->setFixedWidth(width);
        return e;
    };

    auto* head = new QHBoxLayout;
    auto* titleLabel = new QLabel("&Title", this);
    auto* title = readOnly("title", "Title", Q(session.Settings().title), 0);
    // The buddy makes the &Title mnemonic focus the field.
    titleLabel->setBuddy(title);
    head->addWidget(titleLabel);
    head->addWidget(title, 1);
    head->addSpacing(20);
    auto* samplingLabel = new QLabel("&Sampling", this);
    auto* sampling = readOnly(
        "sampling", "Sampling",
        multidropActive ? QString("Ignore") : QString::number(session.SamplingSeconds()), 60);
    samplingLabel->setBuddy(sampling);
    head->addWidget(samplingLabel);
    head->addWidget(sampling);
    head->addWidget(new QLabel("sec", this));
    top->addLayout(head);

    auto* grid = new QGridLayout;
    const QStringList heads = {"No.",  "Addr", "Contents",  "Register No.",
                               "FR-L", "FR-H", "Line Color"};
    for (int c = 0; c < heads.size(); ++c)
        grid->addWidget(new QLabel(heads[c], this), 0, c, Qt::AlignHCenter);
    const auto& channels = session.Channels();
    // There are always ten rows. Row i shows the i-th enabled channel, and rows past the channel
    // count stay blank with a grey swatch.
    for (int i = 0; i < kTrendRows; ++i) {
        const QString n = QString::number(i);
        const QString no = QString::number(i + 1);
        const bool used = i < static_cast<int>(channels.size());
        const TrendChannel c = used ? channels[static_cast<std::size_t>(i)] : TrendChannel{};
        auto scaled = [&](std::int32_t v) {
            // Unused rows get an empty text; used rows get the scaled value followed by a space.
            return used ? Q(FormatTrendScaled(v, c.dotPosition)) + " " : QString();
        };
        int col = 0;
        // The row number is zero-padded to two digits; the address uses %02d and the register
        // %04d, so register 7 shows as "0007".
        grid->addWidget(new QLabel(QString("%1").arg(i + 1, 2, 10, QChar('0')), this), i + 1,
                        col++);
        grid->addWidget(readOnly("addr" + n, "Addr " + no,
                                 used ? QString::asprintf("%02d", c.address) : QString(), 40),
                        i + 1, col++);
        grid->addWidget(
            readOnly("contents" + n, "Contents " + no, used ? Q(c.tag) : QString(), 110), i + 1,
            col++);
        grid->addWidget(readOnly("register" + n, "Register No. " + no,
                                 used ? QString::asprintf("%04d", c.reg) : QString(), 60),
                        i + 1, col++);
        grid->addWidget(readOnly("frLow" + n, "FR-L " + no, scaled(c.frLow), 80), i + 1, col++);
        grid->addWidget(readOnly("frHigh" + n, "FR-H " + no, scaled(c.frHigh), 80), i + 1, col++);
        auto* colour = new QLabel(no, this);
        colour->setObjectName("colour" + n);
        colour->setAccessibleName("Line Color " + no);
        colour->setAlignment(Qt::AlignCenter);
        colour->setFixedWidth(56);
        // fill.name() gives "#rrggbb", so the default 0xC0C0C0 fills the swatch with "#c0c0c0".
        const QColor fill = used ? ColourOfRef(c.colour) : ColourOfRef(kTrendDefaultColour);
        colour->setStyleSheet(
            QString("QLabel { background-color: %1; color: black; border: 1px solid gray; }")
                .arg(fill.name()));
        grid->addWidget(colour, i + 1, col++);
    }
    top->addLayout(grid);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    top->addLayout(buttons);
}

// Escape and the close button both reach reject, and this empty override leaves the dialog open.
void TrendInfoDlg::reject() {
    // Only OK closes the dialog.
}

// ---- TrendWindowSink ----

TrendWindowSink::TrendWindowSink(QWidget* mainWindow, std::function<void()> ended)
    : mainWindow_(mainWindow), ended_(std::move(ended)) {}

void TrendWindowSink::Beep() {
    // Session callbacks may arrive off the GUI thread, so the beep is queued.
    ui::PostToGuiThread([] { QApplication::beep(); });
}

void TrendWindowSink::Repaint(bool) {
    // Qt repaints the whole plot either way; erasing needs nothing more.
    QPointer<QWidget> main = mainWindow_;
    // The repaint is skipped once the main window is gone or no trend window is set; window_
    // becomes null when the window is deleted.
    ui::PostToGuiThread([this, main] {
        if (main && window_)
            window_->Plot()->update();
    });
}

void TrendWindowSink::Message(MsgIcon icon, const std::string& title, const std::string& text) {
    QPointer<QWidget> main = mainWindow_;
    // Title and text are copied into the lambda because this call returns before the box is shown.
    ui::PostToGuiThread([main, icon, title, text] {
        if (main)
            ui::ShowMessage(main, icon, Q(title), Q(text));
    });
}

void TrendWindowSink::Ended() {
    QPointer<QWidget> main = mainWindow_;
    ui::PostToGuiThread([this, main] {
        // ended_ runs only while the main window exists and a callback was given.
        if (main && ended_)
            ended_();
    });
}
