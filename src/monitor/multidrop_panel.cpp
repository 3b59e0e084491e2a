/*
 * Builds the multidrop screen: MultidropScreen::Start lays one MultiDropPanel per table row in a
 * grid on the given area, then creates a Sink over QPointers to those panels and a
 * MultidropSession that reports through it. The session's thread calls the Sink, which posts
 * value, lamp and beep updates to the GUI thread, where an update is dropped if its panel was
 * deleted meanwhile. Started and Ended run directly on the session's thread. Teardown always goes
 * session, then sink, then panels, because destroying the session waits for its thread, which may
 * still be calling the sink.
 */
#include "monitor/multidrop_panel.h"

#include <QApplication>

#include "app/app_state.h"
#include "ui/gui_thread.h"

namespace {

// The panel is laid out in dialog units of its 9-point dialog font, whose base units are
// 6 x 12 pixels: one unit is 1.5 pixels both ways.
int Px(int dialogUnits) {
    // Integer division truncates: Px(71) = 213 / 2 = 106 and Px(65) = 195 / 2 = 97.
    return dialogUnits * 3 / 2;
}
QRect PxRect(int x, int y, int w, int h) {
    return QRect(Px(x), Px(y), Px(w), Px(h));
}

// Every label is shifted by this width and the panel grows by twice it, so the 71 x 65 unit
// content sits inside the raised border.
constexpr int kFrameWidth = 2;
constexpr int kPanelsPerRow = 6;

const QColor kTitleBack(0, 127, 0);
const QColor kWhite(255, 255, 255);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kLampOffText(127, 127, 127);

// Without setAutoFillBackground the Window colour would not be painted and only the text colour
// would show.
void Colour(QLabel* label, const QColor& text, const QColor& back) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Window, back);
    label->setPalette(palette);
    label->setAutoFillBackground(true);
}

QFont DialogFont() {
    QFont font(QString::fromUtf8("굴림"));
    font.setPointSize(9);
    return font;
}

}  // namespace

MultiDropPanel::MultiDropPanel(const MultiDropRow& row, const QFont& valueFont, QWidget* parent)
    : QFrame(parent) {
    setObjectName("MultiDropScreen");
    setAccessibleName(QString::fromStdString(row.title));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(kFrameWidth);
    setFont(DialogFont());
    setFixedSize(PanelSize());

    // The title bar spans the full 71-unit width; in pixels it is 106 x 19, placed at (2, 2) after
    // the frame offset.
    title_ = AddLabel("Title", {0, 0, 71, 13}, " " + QString::fromStdString(row.title));
    Colour(title_, kWhite, kTitleBack);
    AddLabel("Name1", {2, 15, 22, 16}, QString::fromStdString(row.contents1));
    value1_ = AddLabel("Value1", {28, 15, 39, 16}, QString());
    AddLabel("Name2", {2, 32, 22, 16}, QString::fromStdString(row.contents2));
    value2_ = AddLabel("Value2", {28, 32, 39, 16}, QString());
    for (QLabel* value : {value1_, value2_}) {
        value->setFont(valueFont);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    Colour(value1_, kRed, kWhite);
    Colour(value2_, kBlue, kWhite);
    AddLabel("ALM", {2, 52, 17, 10}, "ALM");
    // Lamps sit side by side at x = 22, 37 and 52 units, each 15 wide, so the last ends at unit 67
    // inside the 71-unit panel; each starts unlit with grey text.
    for (int n = 0; n < 3; ++n) {
        lamp_[n] = AddLabel(QString("Lamp%1").arg(n + 1), {22 + 15 * n, 51, 15, 10},
                            QString::number(n + 1));
        lamp_[n]->setAlignment(Qt::AlignCenter);
        Colour(lamp_[n], kLampOffText, kWhite);
        lamp_[n]->setAccessibleDescription("Off");
    }
}

QLabel* MultiDropPanel::AddLabel(const QString& name, const QRect& du, const QString& text) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    // Unit rect {2, 15, 22, 16} becomes pixels (3, 22, 33, 24), then moved by the frame to (5,
    // 24).
    label->setGeometry(
        PxRect(du.x(), du.y(), du.width(), du.height()).translated(kFrameWidth, kFrameWidth));
    return label;
}

QSize MultiDropPanel::PanelSize() {
    // With the numbers above this is 106 + 4 by 97 + 4, so 110 x 101 pixels, which Start uses as
    // the grid step.
    return QSize(Px(71) + 2 * kFrameWidth, Px(65) + 2 * kFrameWidth);
}

void MultiDropPanel::SetValues(const QString& value1, const QString& value2) {
    // QLabel repaints only when its text changes.
    value1_->setText(value1);
    value2_->setText(value2);
}

void MultiDropPanel::SetLamps(int alarmBits) {
    // Only the three lamp bits are kept. The redraw count grows on every call, even when the bits
    // are unchanged.
    lamps_ = alarmBits & 0x7;
    ++lampRedraws_;
    for (int n = 0; n < 3; ++n) {
        const bool on = (lamps_ >> n) & 1;
        if (on)
            Colour(lamp_[n], kWhite, kRed);
        else
            Colour(lamp_[n], kLampOffText, kWhite);
        lamp_[n]->setAccessibleDescription(on ? "On" : "Off");
    }
}

// Carries the session's reports over to the GUI thread. A report for a panel that is already
// gone does nothing.
class MultidropScreen::Sink : public MultidropSink {
  public:
    Sink(std::vector<QPointer<MultiDropPanel>> panels, std::function<void()> started,
         std::function<void()> ended)
        : panels_(std::move(panels)), started_(std::move(started)), ended_(std::move(ended)) {}

    void ShowValues(int row, const std::string& value1, const std::string& value2) override {
        // The panel pointer is looked up here on the session's thread but tested on the GUI
        // thread; the QPointer turns null if the panel is deleted before the posted call runs. The
        // texts are converted before posting, so the lambda owns them.
        ui::PostToGuiThread([panel = Panel(row), v1 = QString::fromStdString(value1),
                             v2 = QString::fromStdString(value2)] {
            if (panel)
                panel->SetValues(v1, v2);
        });
    }
    void ShowLamps(int row, int alarmBits) override {
        ui::PostToGuiThread([panel = Panel(row), alarmBits] {
            if (panel)
                panel->SetLamps(alarmBits);
        });
    }
    void Beep() override {
        ui::PostToGuiThread([] { QApplication::beep(); });
    }
    // Not posted: started_ runs on the session's thread.
    void Started() override {
        if (started_)
            started_();
    }
    void Ended() override {
        if (ended_)
            ended_();
    }

  private:
    QPointer<MultiDropPanel> Panel(int row) const {
        // An out-of-range row gives a null pointer, so its updates are dropped.
        return row >= 0 && row < static_cast<int>(panels_.size()) ? panels_[row] : nullptr;
    }

    // Copied at the start and never changed while the session runs.
    const std::vector<QPointer<MultiDropPanel>> panels_;
    std::function<void()> started_;
    std::function<void()> ended_;
};

MultidropScreen::MultidropScreen(AppState& state, std::function<void()> started,
                                 std::function<void()> ended)
    : state_(state), started_(std::move(started)), ended_(std::move(ended)) {}

// The session goes first: its destructor waits for the thread, which may still call the sink; only
// then may the sink and the panels go.
MultidropScreen::~MultidropScreen() {
    session_.reset();
    sink_.reset();
    RemovePanels();
}

void MultidropScreen::Start(QWidget* area) {
    if (table_.count <= 0)
        return;
    // A previous run is torn down in the same order as in the destructor before new panels replace
    // the old ones.
    session_.reset();
    sink_.reset();
    RemovePanels();

    // The value font is owned here; RemovePanels frees it only after deleting the panels that were
    // given it.
    valueFont_ = std::make_unique<QFont>("MS Serif");
    valueFont_->setPixelSize(14);
    valueFont_->setWeight(QFont::ExtraBold);

    const QSize size = MultiDropPanel::PanelSize();
    // Clamped so no more rows are read than kMultiDropMaxRows, even if count is larger.
    const int count = std::min(table_.count, kMultiDropMaxRows);
    for (int i = 0; i < count; ++i) {
        auto* panel =
            new MultiDropPanel(table_.rows[static_cast<std::size_t>(i)], *valueFont_, area);
        // Row-major grid of six columns: panel 7 goes to column 1, row 1, at (10 + 110, 7 + 101) =
        // (120, 108).
        panel->move(10 + size.width() * (i % kPanelsPerRow),
                    7 + size.height() * (i / kPanelsPerRow));
        panels_.emplace_back(panel);
    }
    for (const auto& panel : panels_)
        panel->show();

    // The sink gets its own copy of the panel list, so later changes to panels_ do not reach the
    // session's thread.
    sink_ = std::make_unique<Sink>(panels_, started_, ended_);
    session_ =
        std::make_unique<MultidropSession>(state_.link, state_.PortLock, state_.flags.MultidropRun,
                                           state_.flags.MultidropActive, *sink_, timing_);
    session_->Start(table_);
}

void MultidropScreen::RemovePanels() {
    // A panel whose QPointer is already null was deleted along with its parent area and is
    // skipped.
    for (const auto& panel : panels_) {
        if (panel)
            delete panel.data();
    }
    panels_.clear();
    valueFont_.reset();
}
