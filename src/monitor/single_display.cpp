/*
 * Builds the single monitoring window and keeps it in step with the run. SingleDisplay lays out
 * fixed-position labels, lists and Set SV controls from the plan, and paints the plot from a
 * GraphPointList that SingleMonitor owns and the session fills. The session reports through
 * SingleMonitor::Sink, which queues each update onto the monitor's thread and applies it only if
 * the display still exists. Operator choices come back as display signals to SingleMonitor, which
 * asks for confirmation and turns them into session requests. Start must create the point list
 * before the display, because the display keeps a reference to it.
 */
#include "monitor/single_display.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaObject>
#include <QPainter>
#include <QThread>
#include <algorithm>

#include "graphdata/unit_table.h"
#include "monitor/single_setup_dialog.h"
#include "monitor/single_sv_dialog.h"
#include "ui/gui_thread.h"
#include "ui/message_box.h"

namespace {

const QColor kLightGrey(0xC0, 0xC0, 0xC0);
const QColor kGridGrey(0xBF, 0xBF, 0xBF);
const QColor kScaleGrey(0x7F, 0x7F, 0x7F);

constexpr int kRowHeight = 20;

// An index of 0 or below means no unit, so those rows get an empty unit label.
QString UnitOf(int unitIndex) {
    return unitIndex >= 1 ? QString::fromStdString(UnitText(unitIndex)) : QString();
}

}  // namespace

// The double click reaches the base class first and is reported only while the label is enabled,
// so a disabled SV box never asks for a Set SV.
void ClickLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    QLabel::mouseDoubleClickEvent(event);
    if (isEnabled())
        emit doubleClicked();
}

// ---- the display ---------------------------------------------------------------------------

SingleDisplay::SingleDisplay(const SinglePlan& plan, const SingleMoniSetup& setup,
                             const QString& fileName, const QFont& controlFont,
                             const QFont& paintFont, int plotWidth, const GraphPointList& points,
                             QWidget* parent)
    : QWidget(parent),
      plan_(plan),
      title_(QString::fromStdString(setup.title)),
      paintFont_(paintFont),
      plotWidth_(plotWidth),
      points_(points) {
    setObjectName("SingleDisplay");
    setFont(controlFont);
    setAutoFillBackground(false);
    const auto centre = Qt::AlignCenter;
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;

    const int digitalCount = static_cast<int>(plan_.digital.size());
    // Five digital rows are placed every 21 pixels, a 20-pixel row plus a 1-pixel gap: row 0 is at
    // y 20 and row 4 at y 104. Rows past the plan's digital items show "....." and no unit.
    for (int k = 0; k < 5; ++k) {
        const int y = 20 + 21 * k;
        const bool exists = k < digitalCount;
        const DigitalDataItem* item = exists ? &plan_.digital[k] : nullptr;
        digitalName_[k] = Static(exists ? QString::fromStdString(item->contents) : ".....", 20, y,
                                 100, true, centre, Qt::black, kLightGrey);
        digitalValue_[k] = Static("", 121, y, 50, true, centre, QColor(0, 0, 255), Qt::white);
        digitalValue_[k]->setAccessibleName("Digital Value " + QString::number(k + 1));
        digitalUnit_[k] = Static(exists ? UnitOf(item->unitIndex) : "", 173, y, 50, false, left,
                                 Qt::black, Qt::white);
    }

    // The index k is the SingleList value, so these names must stay in Mode, Program, SV number
    // order for List and EnableList to reach the right box. The lists start disabled until
    // ApplySeries fills them.
    static const char* const kListNames[3] = {"MODE", "PROGRAM", "SV NO."};
    for (int k = 0; k < 3; ++k) {
        const int y = 170 + 21 * k;
        listLabels_[k] = Static(kListNames[k], 20, y, 100, true, centre, Qt::black, kLightGrey);
        lists_[k] = new QComboBox(this);
        lists_[k]->setObjectName(kListNames[k]);
        lists_[k]->setAccessibleName(kListNames[k]);
        lists_[k]->setGeometry(121, y, 100, kRowHeight);
        lists_[k]->setEnabled(false);
        listLabels_[k]->setBuddy(lists_[k]);
    }
    // activated fires only on the operator's choice, so the setCurrentIndex calls in ApplyValues
    // and EnableList never loop back into requests.
    connect(lists_[0], &QComboBox::activated, this, &SingleDisplay::ModeChosen);
    connect(lists_[1], &QComboBox::activated, this, &SingleDisplay::ProgramChosen);
    connect(lists_[2], &QComboBox::activated, this, &SingleDisplay::SvNumberChosen);

    // Button k and SV box k both emit SetSvAsked(k), so a click and a double click open the same
    // dialog.
    for (int k = 0; k < 3; ++k) {
        const int y = 240 + 21 * k;
        const QString name = "Set SV" + QString::number(k + 1);
        setSv_[k] = new QPushButton(name, this);
        setSv_[k]->setObjectName(name);
        setSv_[k]->setGeometry(20, y, 100, kRowHeight);
        setSv_[k]->setEnabled(false);
        setSv_[k]->setFocusPolicy(Qt::TabFocus);
        svValue_[k] = new ClickLabel(this);
        svValue_[k]->setObjectName("SV" + QString::number(k + 1));
        svValue_[k]->setAccessibleName("SV" + QString::number(k + 1));
        svValue_[k]->setGeometry(121, y, 100, kRowHeight);
        svValue_[k]->setFrameShape(QFrame::Box);
        svValue_[k]->setAlignment(centre);
        QPalette pal = svValue_[k]->palette();
        pal.setColor(QPalette::WindowText, Qt::black);
        pal.setColor(QPalette::Window, Qt::white);
        svValue_[k]->setPalette(pal);
        svValue_[k]->setAutoFillBackground(true);
        svValue_[k]->setEnabled(false);
        connect(setSv_[k], &QPushButton::clicked, this, [this, k] { emit SetSvAsked(k); });
        connect(svValue_[k], &ClickLabel::doubleClicked, this, [this, k] { emit SetSvAsked(k); });
    }

    Static("Address", 20, 322, 100, true, centre, Qt::black, kLightGrey);
    Static(QString::number(setup.address), 121, 322, 100, true, centre, Qt::black, Qt::white)
        ->setAccessibleName("Address Value");
    Static("Sampling", 20, 343, 100, true, centre, Qt::black, kLightGrey);
    Static(QString("%1 sec").arg(setup.samplingSeconds), 121, 343, 100, true, centre, Qt::black,
           Qt::white)
        ->setAccessibleName("Sampling Value");
    Static("File Name", 20, 364, 100, true, centre, Qt::black, kLightGrey);
    Static(fileName, 121, 364, 100, true, centre, Qt::black, Qt::white)
        ->setAccessibleName("File Name Value");

    const int graphCount = static_cast<int>(plan_.graph.size());
    // Graph rows start at y 280. Each item's value, units and range are drawn in its line colour
    // so they match its trace in the plot, and the range reads as low~high, both scaled by the
    // item's dot position.
    for (int k = 0; k < 5; ++k) {
        const int y = 280 + 21 * k;
        const bool exists = k < graphCount;
        const GraphDataItem* item = exists ? &plan_.graph[k] : nullptr;
        const QColor ink = exists ? ColourOfRef(item->lineColour) : QColor(Qt::black);
        graphName_[k] = Static(exists ? QString::fromStdString(item->contents) : ".....", 280, y,
                               100, true, centre, Qt::black, kLightGrey);
        graphValue_[k] = Static("", 381, y, 50, true, centre, ink, Qt::white);
        graphValue_[k]->setAccessibleName("Graph Value " + QString::number(k + 1));
        const QString unit = exists ? UnitOf(item->unitIndex) : QString();
        graphUnit_[k] = Static(unit, 433, y, 50, false, left, ink, Qt::white);
        QString range;
        if (exists) {
            range = QString::fromStdString(FormatScaledEntry(item->frLow, item->dotPosition) + "~" +
                                           FormatScaledEntry(item->frHigh, item->dotPosition));
        }
        graphRange_[k] = Static(range, 485, y, 150, true, centre, ink, Qt::white);
        graphRange_[k]->setAccessibleName("Graph Range " + QString::number(k + 1));
        graphUnit2_[k] = Static(unit, 637, y, 50, false, left, ink, Qt::white);
    }
}

// Each label is parented to the display, so it is destroyed with it. The fill is turned on so that
// the background colour shows.
QLabel* SingleDisplay::Static(const QString& text, int x, int y, int w, bool border,
                              Qt::Alignment align, const QColor& fg, const QColor& bg) {
    auto* label = new QLabel(text, this);
    label->setGeometry(x, y, w, kRowHeight);
    label->setAlignment(align);
    if (border)
        label->setFrameShape(QFrame::Box);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, fg);
    pal.setColor(QPalette::Window, bg);
    label->setPalette(pal);
    label->setAutoFillBackground(true);
    return label;
}

// Disabling also clears the selection, so a disabled list shows blank rather than a stale choice.
void SingleDisplay::EnableList(SingleList list, bool on) {
    const int i = static_cast<int>(list);
    lists_[i]->setEnabled(on);
    listLabels_[i]->setEnabled(on);
    if (!on)
        lists_[i]->setCurrentIndex(-1);
}

// The caps are kept for ApplyValues, which can only enable a list the series supports. All
// selections are cleared so nothing appears chosen until the first poll reports the controller's
// state. With svNumberEntries of 3, the SV list holds SV1 to SV3.
void SingleDisplay::ApplySeries(const SeriesCaps& caps) {
    caps_ = caps;
    for (QComboBox* list : lists_)
        list->clear();
    if (caps.modeList)
        lists_[0]->addItems({"LOCAL", "PROGRAM", "REMOTE"});
    if (caps.programList)
        lists_[1]->addItems({"OFF", "ON"});
    for (int s = 0; s < caps.svNumberEntries; ++s)
        lists_[2]->addItem("SV" + QString::number(s + 1));
    for (QComboBox* list : lists_)
        list->setCurrentIndex(-1);
    EnableList(SingleList::Mode, caps.modeList);
    EnableList(SingleList::Program, caps.programList);
    EnableList(SingleList::SvNumber, caps.svNumberList);
    for (int k = 0; k < 3; ++k) {
        setSv_[k]->setEnabled(caps.svButton[k]);
        svValue_[k]->setEnabled(caps.svButton[k]);
        svValue_[k]->clear();
    }
}

// Only the fields the update carries are applied; absent ones leave the controls as they are.
// Texts beyond five rows are ignored.
void SingleDisplay::ApplyValues(const SingleDisplayUpdate& u) {
    for (std::size_t k = 0; k < u.digitalTexts.size() && k < 5; ++k)
        digitalValue_[k]->setText(QString::fromStdString(u.digitalTexts[k]));
    for (std::size_t k = 0; k < u.graphTexts.size() && k < 5; ++k)
        graphValue_[k]->setText(QString::fromStdString(u.graphTexts[k]));
    if (u.modeSelection)
        lists_[0]->setCurrentIndex(*u.modeSelection);
    // A list is enabled only when both the poll and the series allow it, so programEnabled true
    // with caps.programList false keeps it disabled. These steps run before the selections so that
    // EnableList's reset cannot wipe a selection arriving in the same update.
    if (u.programEnabled)
        EnableList(SingleList::Program, *u.programEnabled && caps_.programList);
    if (u.svNumberEnabled)
        EnableList(SingleList::SvNumber, *u.svNumberEnabled && caps_.svNumberList);
    if (u.programSelection)
        lists_[1]->setCurrentIndex(*u.programSelection);
    // An SV number outside the list, such as 5 with four entries, shows no selection instead of a
    // wrong one.
    if (u.svNumberSelection) {
        const int s = *u.svNumberSelection;
        lists_[2]->setCurrentIndex(s >= 0 && s < lists_[2]->count() ? s : -1);
    }
    for (int k = 0; k < 3; ++k) {
        if (u.svTexts[k])
            svValue_[k]->setText(QString::fromStdString(*u.svTexts[k]));
    }
    // The poll is kept for the operator handlers, which compare each choice against the
    // controller's last reported state.
    last_ = u.poll;
    hasPoll_ = true;
}

// Only rows the plan uses are marked; placeholder rows stay empty.
void SingleDisplay::ShowCommError() {
    for (std::size_t k = 0; k < plan_.digital.size() && k < 5; ++k)
        digitalValue_[k]->setText("C_Err");
    for (std::size_t k = 0; k < plan_.graph.size() && k < 5; ++k)
        graphValue_[k]->setText("C_Err");
}

// Enabling does nothing here; each run builds a new display whose controls ApplySeries enables.
// The list labels are left as they are.
void SingleDisplay::SetOperatorEnabled(bool on) {
    if (on)
        return;
    for (int k = 0; k < 3; ++k) {
        lists_[k]->setEnabled(false);
        setSv_[k]->setEnabled(false);
        svValue_[k]->setEnabled(false);
    }
}

// The plot box spans x 280 to 780 and y 20 to 240. Horizontal grid lines every 20 pixels run 5
// pixels past each side, and vertical lines fall every 50 pixels. The scale texts sit
// right-aligned just left of the box at its top, middle and bottom.
void SingleDisplay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(paintFont_);

    p.setPen(QPen(Qt::black, 1));
    p.drawRect(280, 20, 500, 220);
    p.setPen(QPen(kGridGrey, 1));
    for (int y = 30; y <= 230; y += 20)
        p.drawLine(275, y, 785, y);
    for (int x = 330; x <= 730; x += 50)
        p.drawLine(x, 20, x, 240);

    const int textHeight = p.fontMetrics().height();
    p.setPen(kScaleGrey);
    p.drawText(QRect(0, 23, 275, textHeight), Qt::AlignRight | Qt::AlignTop, "FR-H");
    p.drawText(QRect(0, 123, 275, textHeight), Qt::AlignRight | Qt::AlignTop, "50%");
    p.drawText(QRect(0, 223, 275, textHeight), Qt::AlignRight | Qt::AlignTop, "FR-L");
    // The title is centred on half the plot width inside a 2000-pixel rect, so a long title is not
    // cut at the rect's edge.
    const int titleX = plotWidth_ / 2;
    p.drawText(QRect(titleX - 1000, 420, 2000, textHeight), Qt::AlignHCenter | Qt::AlignTop,
               title_);

    // Walk the points under the list's lock, then draw outside it.
    const int channels = std::min<int>(static_cast<int>(plan_.graph.size()), 5);
    std::array<QVector<QPoint>, 5> lines;
    std::vector<std::pair<int, QString>> marks;
    // Point j goes in column 280 + j, one pixel per sample. Every 100th point (j of 0, 100, 200
    // and so on) gets its time printed under the box.
    points_.ForEach([&](std::size_t j, const GraphPoint& point) {
        const int x = 280 + static_cast<int>(j);
        for (int c = 0; c < channels; ++c)
            lines[c].append(QPoint(x, point.y[c]));
        if (j % 100 == 0)
            marks.emplace_back(x, QString::fromStdString(point.time));
    });
    p.setPen(kGridGrey);
    for (const auto& [x, time] : marks)
        p.drawText(QRect(x - 100, 245, 200, textHeight), Qt::AlignHCenter | Qt::AlignTop, time);
    // A lone point is drawn as a dot, since a polyline needs two points to show anything.
    for (int c = 0; c < channels; ++c) {
        if (lines[c].size() < 1)
            continue;
        p.setPen(QPen(ColourOfRef(plan_.graph[c].lineColour), 1));
        if (lines[c].size() == 1)
            p.drawPoint(lines[c].front());
        else
            p.drawPolyline(lines[c].constData(), static_cast<int>(lines[c].size()));
    }
}

// ---- the run's messages to the window ------------------------------------------------------

class SingleMonitor::Sink : public SingleSink {
  public:
    explicit Sink(SingleMonitor* owner) : owner_(owner) {}

    // Set at program exit: from then on nothing reaches the window and no box is shown.
    std::atomic<bool> closing{false};

    void ShowSeries(const SeriesCaps& caps) override {
        Post([caps](SingleDisplay& d) { d.ApplySeries(caps); });
    }
    void ShowValues(const SingleDisplayUpdate& update) override {
        Post([update](SingleDisplay& d) { d.ApplyValues(update); });
    }
    void ShowCommError() override {
        Post([](SingleDisplay& d) { d.ShowCommError(); });
    }
    // The beep is queued to the monitor's thread rather than sounded from the caller's.
    void Beep() override {
        if (!closing)
            QMetaObject::invokeMethod(
                owner_, [] { QApplication::beep(); }, Qt::QueuedConnection);
    }
    void Repaint(bool) override {
        Post([](SingleDisplay& d) { d.update(); });
    }
    // Blocks the caller until the box is dismissed. closing is checked again on the GUI thread
    // because Shutdown may set it while this call waits, and in that case the box is dropped.
    void Message(MsgIcon icon, const std::string& title, const std::string& text) override {
        if (closing)
            return;
        SingleMonitor* owner = owner_;
        ui::RunOnGuiThreadBlocking([&] {
            if (!closing) {
                ui::ShowMessage(owner->window_, icon, QString::fromStdString(title),
                                QString::fromStdString(text));
            }
        });
    }
    // Called directly, not queued: postEnded_ does the posting, and that message leads to
    // SingleMonitor::Ended.
    void Ended() override {
        if (!closing && owner_->postEnded_)
            owner_->postEnded_();
    }

  private:
    // With the monitor as context, the queued call runs on the monitor's thread. display_ is a
    // QPointer, so an update arriving after RemoveDisplay finds it null and is dropped. The
    // closing check stops new posts once Shutdown begins.
    template <class Fn>
    void Post(Fn fn) {
        if (closing)
            return;
        SingleMonitor* owner = owner_;
        QMetaObject::invokeMethod(
            owner,
            [owner, fn] {
                if (owner->display_)
                    fn(*owner->display_);
            },
            Qt::QueuedConnection);
    }

    SingleMonitor* owner_;
};

// ---- the activity ------------------------------------------------------------------------------

SingleMonitor::SingleMonitor(AppState& state, QWidget* window, QWidget* area,
                             const QFont& controlFont, const QFont& paintFont,
                             std::function<void()> postEnded)
    : QObject(nullptr),
      state_(state),
      window_(window),
      area_(area),
      controlFont_(controlFont),
      paintFont_(paintFont),
      postEnded_(std::move(postEnded)),
      points_(std::make_unique<GraphPointList>()),
      sink_(std::make_unique<Sink>(this)) {
    area_->installEventFilter(this);
}

// The filter is removed first so that no resize reaches a monitor being torn down. Shutdown then
// stops the run before the point list goes.
SingleMonitor::~SingleMonitor() {
    area_->removeEventFilter(this);
    Shutdown();
    // The display paints from the point list, which goes with this object.
    delete display_.data();
}

// Without a session there is nothing to stop, so a second call, such as the destructor's after an
// earlier Shutdown, returns here.
void SingleMonitor::Shutdown() {
    if (!session_)
        return;
    // Program exit: the recording is closed first, so that it is never left marked in use,
    // then the run is told to stop. Boxes it still asks for are dropped while we wait.
    session_->CloseRecording();
    state_.flags.GraphFileOpen = 0;
    session_->RequestStop();
    sink_->closing = true;
    QElapsedTimer waited;
    waited.start();
    // Events are processed while waiting so that a Message call blocked on the GUI thread can
    // finish and let the run end. After 15 s the wait gives up and the session is dropped anyway.
    while (session_->Running() && waited.elapsed() < 15000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    session_.reset();
    state_.flags.SingleRun = 0;
    EndLineActivity();
}

// Keeps the display the size of the client area; the event is still passed on.
bool SingleMonitor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_ && event->type() == QEvent::Resize && display_)
        display_->resize(area_->size());
    return QObject::eventFilter(watched, event);
}

// The setup and file name are kept even when the dialog is cancelled; the record path changes only
// when a run is asked for.
bool SingleMonitor::RunSetupDialog() {
    SingleMoniConfigDlg dialog(state_.folders.monitor, state_.folders.sgraph, window_);
    dialog.exec();
    setup_ = dialog.Setup();
    setupFileName_ = dialog.SetupFileName();
    if (!dialog.RunRequested())
        return false;
    recordPath_ = dialog.RecordPath();
    return true;
}

// Any previous display and session are cleared first, and FinishSession waits for the old run to
// end before the new one starts.
bool SingleMonitor::Start() {
    if (state_.flags.SingleShown || display_)
        RemoveDisplay();
    FinishSession();
    state_.flags.SingleShown = 1;
    state_.flags.SingleRun = 1;
    // A fresh point list gives each run an empty plot. It is made before the display, which keeps
    // a reference to it.
    points_ = std::make_unique<GraphPointList>();
    state_.flags.GraphFileOpen = recordPath_.isEmpty() ? 0 : 1;

    const SinglePlan plan = MakeSinglePlan(setup_);
    display_ = new SingleDisplay(plan, setup_, setupFileName_, controlFont_, paintFont_,
                                 state_.layout.plotWidth, *points_, area_);
    display_->setGeometry(area_->rect());
    display_->show();
    connect(display_, &SingleDisplay::ModeChosen, this, &SingleMonitor::OnMode);
    connect(display_, &SingleDisplay::ProgramChosen, this, &SingleMonitor::OnProgram);
    connect(display_, &SingleDisplay::SvNumberChosen, this, &SingleMonitor::OnSvNumber);
    connect(display_, &SingleDisplay::SetSvAsked, this, &SingleMonitor::OnSetSv);
    area_->update();

    session_ = std::make_unique<SingleSession>(state_.link, *sink_, *points_);
    session_->SetTiming(timing_);
    // On failure, every flag set above is cleared and the display is removed, so the window is
    // left as it was before Start.
    if (!session_->Start(setup_, recordPath_.toStdString())) {
        session_.reset();
        ui::ShowMessage(window_, MsgIcon::Error, "Single Monitor Error",
                        "Single Monitoring Timer Allocation Error!");
        state_.flags.SingleShown = 0;
        state_.flags.SingleRun = 0;
        state_.flags.GraphFileOpen = 0;
        RemoveDisplay();
        return false;
    }
    // The status text begins only after a successful start, so a failed start leaves nothing to
    // end.
    lineActivity_ = "Single monitoring of address " + std::to_string(setup_.address);
    state_.activity.Begin(lineActivity_);
    return true;
}

void SingleMonitor::EndLineActivity() {
    if (lineActivity_.empty())
        return;
    state_.activity.End(lineActivity_);
    lineActivity_.clear();
}

void SingleMonitor::RequestStop() {
    if (session_)
        session_->RequestStop();
}

// The recording is closed before the stop request, and then Join waits for the run to finish. The
// session object itself is kept.
void SingleMonitor::FinishSession() {
    if (!session_)
        return;
    session_->CloseRecording();
    session_->RequestStop();
    session_->Join();
}

// The display stays with its last values, but its operator controls are disabled since there is no
// run to send choices to.
void SingleMonitor::Ended() {
    FinishSession();
    EndLineActivity();
    state_.flags.GraphFileOpen = 0;
    state_.flags.SingleRun = 0;
    if (display_)
        display_->SetOperatorEnabled(false);
}

// Deletion is deferred to the event loop, while display_ is nulled at once so that queued posts
// and handlers see no display.
void SingleMonitor::RemoveDisplay() {
    state_.flags.SingleShown = 0;
    if (display_) {
        display_->hide();
        display_->deleteLater();
        display_ = nullptr;
    }
    area_->update();
}

bool SingleMonitor::Live() const {
    return session_ && session_->Running() && display_;
}

// The mode is -1 before the first poll, so any choice then asks. Choosing the mode already in
// force does nothing, and declining asks for a refresh so the list returns to the controller's
// mode.
void SingleMonitor::OnMode(int entry) {
    if (!Live())
        return;
    const int mode = display_->HasPoll() ? display_->LastPoll().mode : -1;
    if (entry == mode)
        return;
    if (ui::AskYesNo(window_, "Change Mode ?", "Are You Sure to Change Mode ?"))
        session_->RequestMode(entry);
    else
        session_->RequestRefresh(SingleList::Mode);
}

void SingleMonitor::OnProgram(int entry) {
    if (!Live())
        return;
    // Entry 0 is OFF and entry 1 is ON. Only a choice that changes the program state asks:
    // choosing ON while the run bit is set returns without a request.
    const bool running = display_->HasPoll() && (display_->LastPoll().status & kProgramRunsBit);
    bool yes;
    if (entry == 0 && running)
        yes = ui::AskYesNo(window_, "Stop Program ?", "Are You Sure to Stop Program ?");
    else if (entry == 1 && !running)
        yes = ui::AskYesNo(window_, "Run Program ?", "Are You Sure to Run Program ?");
    else
        return;
    if (yes)
        session_->RequestProgram(entry);
    else
        session_->RequestRefresh(SingleList::Program);
}

void SingleMonitor::OnSvNumber(int entry) {
    if (!Live())
        return;
    const int svNumber = display_->HasPoll() ? display_->LastPoll().svNumber : -1;
    // List entries are 0-based and the polled SV number is 1-based: with SV2 in force, entry 1
    // matches and nothing is asked.
    if (entry + 1 == svNumber)
        return;
    if (ui::AskYesNo(window_, "Change SV NO. ?", "Are You Sure to Change SV NO. ?"))
        session_->RequestSvNumber(entry);
    else
        session_->RequestRefresh(SingleList::SvNumber);
}

void SingleMonitor::OnSetSv(int index) {
    if (!Live())
        return;
    QApplication::beep();
    // An out-of-range dot position falls back to 0, so 5 becomes 0.
    int svDot = display_->HasPoll() ? display_->LastPoll().svDot : 0;
    if (svDot < 0 || svDot > 3)
        svDot = 0;
    SetSVDlg dialog(index, svDot, window_);
    // The dialog is modal and the run may end while it is open, so the session is checked again
    // before writing.
    if (dialog.exec() == QDialog::Accepted && session_ && session_->Running())
        session_->RequestSvWrite(index, dialog.Value());
}
