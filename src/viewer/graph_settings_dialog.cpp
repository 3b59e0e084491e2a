/*
 * Edits the viewer settings of one recording. The constructor lays out kSingleGraphChannels or
 * kTrendGraphChannels rows, with Address and Unit columns only for single monitoring. It then
 * calls Fill to copy the document's title, term, scales, colours and read gap into the widgets.
 * Colour picks go into workingColours_ only. accept parses the read gap and every scale, reports
 * the first error in a box and keeps the dialog open; otherwise it hands one ViewerSettings to
 * doc_.ApplySettings. reject copies the document's colours back into workingColours_.
 */
#include "viewer/graph_settings_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "graphdata/unit_table.h"
#include "ui/message_box.h"
#include "viewer/graph_drawing.h"

namespace {

// Function-local static shared by every dialog. While it holds a function, ChooseColour calls it
// instead of opening QColorDialog, and an empty optional from it means no change.
GraphSettingsDialog::ColourChooser& Chooser() {
    static GraphSettingsDialog::ColourChooser chooser;
    return chooser;
}

QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
std::string S(const QString& s) {
    return s.toUtf8().toStdString();
}

}  // namespace

void GraphSettingsDialog::SetColourChooser(ColourChooser chooser) {
    Chooser() = std::move(chooser);
}

GraphSettingsDialog::GraphSettingsDialog(ViewerDocument& doc, QWidget* mainWindow)
    : QDialog(mainWindow),
      doc_(doc),
      mainWindow_(mainWindow),
      single_(doc.Kind() == GraphKind::Single),
      rows_(single_ ? kSingleGraphChannels : kTrendGraphChannels) {
    setObjectName(single_ ? "SMoniGraphDlg" : "TrendGraphDlg");
    setWindowTitle(single_ ? "Set Graph Viewer : Single Monitoring"
                           : "Set Graph Viewer : Trending");
    auto* top = new QVBoxLayout(this);

    // Recording line: title, address (single), sampling and term.
    auto* info = new QGridLayout;
    auto* titleLabel = new QLabel("&Title", this);
    title_ = new QLineEdit(this);
    title_->setObjectName("title");
    title_->setMaxLength(80);
    titleLabel->setBuddy(title_);
    info->addWidget(titleLabel, 0, 0);
    info->addWidget(title_, 0, 1, 1, 5);
    // col counts along row 1, so Sampling and Term shift two columns right when Address is
    // present.
    int col = 0;
    if (single_) {
        info->addWidget(new QLabel("Address", this), 1, col++);
        address_ = new QLabel(this);
        address_->setObjectName("address");
        info->addWidget(address_, 1, col++);
    }
    info->addWidget(new QLabel("Sampling", this), 1, col++);
    sampling_ = new QLabel(this);
    sampling_->setObjectName("sampling");
    info->addWidget(sampling_, 1, col++);
    info->addWidget(new QLabel("Term", this), 1, col++);
    term_ = new QLabel(this);
    term_->setObjectName("term");
    info->addWidget(term_, 1, col++);
    top->addLayout(info);

    // Y axis: one row per channel.
    auto* yGroup = new QGroupBox("Set Data (Y-Axis Scale)", this);
    auto* grid = new QGridLayout(yGroup);
    QStringList heads = {"On/Off"};
    // The header list follows the order in which each row's widgets are added below, so the
    // optional Addr and Unit columns line up with their cells.
    if (!single_)
        heads << "Addr";
    heads << "Contents"
          << "Register No."
          << "FR-L"
          << "FR-H"
          << "Dot";
    if (single_)
        heads << "Unit";
    heads << "Line Color";
    for (int c = 0; c < heads.size(); ++c)
        grid->addWidget(new QLabel(heads[c], yGroup), 0, c);
    for (int i = 0; i < rows_; ++i) {
        Row& r = row_[std::size_t(i)];
        // n is the zero-based row number used in object names, while the accessible names count
        // from 1.
        const QString n = QString::number(i);
        int c = 0;
        r.onOff = new QCheckBox(yGroup);
        r.onOff->setObjectName("onOff" + n);
        r.onOff->setAccessibleName(QString("On/Off %1").arg(i + 1));
        grid->addWidget(r.onOff, i + 1, c++);
        if (!single_) {
            r.address = new QLabel(yGroup);
            r.address->setObjectName("addr" + n);
            grid->addWidget(r.address, i + 1, c++);
        }
        r.contents = new QLineEdit(yGroup);
        r.contents->setObjectName("contents" + n);
        r.contents->setMaxLength(10);
        r.contents->setAccessibleName(QString("Contents %1").arg(i + 1));
        grid->addWidget(r.contents, i + 1, c++);
        r.registerNo = new QLabel(yGroup);
        r.registerNo->setObjectName("register" + n);
        grid->addWidget(r.registerNo, i + 1, c++);
        r.frLow = new QLineEdit(yGroup);
        r.frLow->setObjectName("frLow" + n);
        r.frLow->setMaxLength(10);
        r.frLow->setAccessibleName(QString("FR-L %1").arg(i + 1));
        grid->addWidget(r.frLow, i + 1, c++);
        r.frHigh = new QLineEdit(yGroup);
        r.frHigh->setObjectName("frHigh" + n);
        r.frHigh->setMaxLength(10);
        r.frHigh->setAccessibleName(QString("FR-H %1").arg(i + 1));
        grid->addWidget(r.frHigh, i + 1, c++);
        r.dot = new QLabel(yGroup);
        r.dot->setObjectName("dot" + n);
        grid->addWidget(r.dot, i + 1, c++);
        if (single_) {
            r.unit = new QLabel(yGroup);
            r.unit->setObjectName("unit" + n);
            grid->addWidget(r.unit, i + 1, c++);
        }
        r.colour = new QPushButton(QString::number(i + 1), yGroup);
        r.colour->setObjectName("colour" + n);
        r.colour->setAccessibleName(QString("Line Color %1").arg(i + 1));
        r.colour->setFlat(true);
        r.colour->setAutoFillBackground(true);
        r.colour->setFixedWidth(48);
        grid->addWidget(r.colour, i + 1, c++);
        // i is captured by value, so each connection keeps its own row.
        connect(r.onOff, &QCheckBox::toggled, this, [this, i] { UpdateRowEnabling(i); });
        connect(r.colour, &QPushButton::clicked, this, [this, i] { ChooseColour(i); });
    }
    top->addWidget(yGroup);

    // X axis: Display Whole Data or a read gap.
    auto* xGroup = new QGroupBox("Set Data (X-Axis Scale)", this);
    auto* x = new QHBoxLayout(xGroup);
    wholeData_ = new QCheckBox("Display Whole Data", xGroup);
    wholeData_->setObjectName("wholeData");
    x->addWidget(wholeData_);
    x->addSpacing(20);
    auto* gapLabel = new QLabel("Read &Gap :", xGroup);
    x->addWidget(gapLabel);
    gapSampling_ = new QLabel(xGroup);
    gapSampling_->setObjectName("gapSampling");
    x->addWidget(gapSampling_);
    x->addWidget(new QLabel("(sec)  x", xGroup));
    gapFactor_ = new QLineEdit(xGroup);
    gapFactor_->setObjectName("gapFactor");
    gapFactor_->setMaxLength(3);
    gapFactor_->setFixedWidth(50);
    gapLabel->setBuddy(gapFactor_);
    x->addWidget(gapFactor_);
    x->addWidget(new QLabel("=", xGroup));
    gapResult_ = new QLabel(xGroup);
    gapResult_->setObjectName("gapResult");
    x->addWidget(gapResult_);
    x->addWidget(new QLabel("(sec)", xGroup));
    x->addStretch();
    top->addWidget(xGroup);
    connect(wholeData_, &QCheckBox::toggled, this, [this] { UpdateWholeDataEnabling(); });
    // The result is recomputed only when the text was edited since the last finish. Clearing the
    // flag stops a second editingFinished, as on focus loss after Enter, from repeating it.
    connect(gapFactor_, &QLineEdit::editingFinished, this, [this] {
        if (gapFactor_->isModified())
            UpdateResult();
        gapFactor_->setModified(false);
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &GraphSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &GraphSettingsDialog::reject);
    top->addWidget(buttons);

    Fill();
}

void GraphSettingsDialog::Fill() {
    const GraphSummary& sum = doc_.Summary();
    title_->setText(Q(doc_.Title()));
    if (address_)
        address_->setText(QString::number(sum.single.address));
    sampling_->setText(QString::number(doc_.SamplingSeconds()));
    const char* termFormat = single_ ? "%1, %2 ~ %3, %4" : "%1, %2~%3, %4";
    term_->setText(QString(termFormat)
                       .arg(Q(sum.startDate), Q(sum.startTime), Q(sum.endDate), Q(sum.endTime)));
    gapSampling_->setText(QString::number(doc_.SamplingSeconds()));
    // Display Whole Data can give a read gap of more than three digits; the field then takes
    // all of them, so that OK with Display Whole Data turned off does not cut the gap short.
    const QString gapText = QString::number(doc_.Range().gap);
    // Example: a gap of 12345 widens the limit to 5, while a gap of 12 keeps it at 3.
    gapFactor_->setMaxLength(std::max(3, static_cast<int>(gapText.size())));
    gapFactor_->setText(gapText);
    // Sampling seconds are widened to 64 bits before being multiplied by the gap.
    gapResult_->setText(QString::number(std::int64_t(doc_.SamplingSeconds()) * doc_.Range().gap));

    const auto& channels = doc_.Channels();
    for (int i = 0; i < rows_; ++i) {
        Row& r = row_[std::size_t(i)];
        const ViewerChannel& ch = channels[std::size_t(i)];
        // Colours are taken for every row, unused ones included, so accept and reject handle a
        // full colour array; rows past ChannelCount are only disabled and keep empty texts.
        workingColours_[std::size_t(i)] = ch.colour;
        if (i < doc_.ChannelCount()) {
            r.contents->setText(Q(ch.tag));
            // Register numbers are zero-padded to four digits, so 7 shows as 0007.
            r.registerNo->setText(QString::asprintf("%04d", ch.registerNo));
            r.frLow->setText(Q(FormatScaleText(ch.frLow, ch.dotPosition)));
            r.frHigh->setText(Q(FormatScaleText(ch.frHigh, ch.dotPosition)));
            r.dot->setText(QString::number(ch.dotPosition));
            if (r.unit)
                r.unit->setText(Q(UnitText(ch.unitIndex)));
            if (r.address)
                r.address->setText(QString::number(ch.address));
            r.onOff->setChecked(ch.shown);
            // Needed because setChecked emits toggled only on a change, and an unchecked box left
            // unchecked would leave its row enabled.
            UpdateRowEnabling(i);
            ShowColour(i);
        } else {
            // r.address or r.unit is null in the kind that has no such column, hence the null
            // check.
            for (QWidget* w :
                 std::initializer_list<QWidget*>{r.onOff, r.address, r.contents, r.registerNo,
                                                 r.frLow, r.frHigh, r.dot, r.unit, r.colour})
                if (w)
                    w->setEnabled(false);
        }
    }
    wholeData_->setChecked(doc_.Range().wholeData);
    // For the same reason as the rows: setChecked emits nothing when the box already matches.
    UpdateWholeDataEnabling();
}

void GraphSettingsDialog::ShowColour(int i) {
    const QColor c = FromColorRef(workingColours_[std::size_t(i)]);
    // The button text stays black on any chosen background; name() gives #rrggbb.
    row_[std::size_t(i)].colour->setStyleSheet(
        QString("QPushButton { background-color: %1; color: black; border: 1px solid gray; }")
            .arg(c.name()));
}

void GraphSettingsDialog::ChooseColour(int i) {
    const QColor initial = FromColorRef(workingColours_[std::size_t(i)]);
    std::optional<QColor> chosen;
    if (Chooser()) {
        chosen = Chooser()(initial, this);
    } else {
        // getColor returns an invalid colour when the user cancels, which leaves the working
        // colour as it was.
        const QColor c = QColorDialog::getColor(initial, this);
        if (c.isValid())
            chosen = c;
    }
    if (!chosen)
        return;
    workingColours_[std::size_t(i)] = ToColorRef(*chosen);
    ShowColour(i);
}

// Only contents and the two scale fields follow the check box; the colour button stays usable for
// hidden channels.
void GraphSettingsDialog::UpdateRowEnabling(int i) {
    Row& r = row_[std::size_t(i)];
    const bool on = r.onOff->isChecked();
    r.contents->setEnabled(on);
    r.frLow->setEnabled(on);
    r.frHigh->setEnabled(on);
}

void GraphSettingsDialog::UpdateWholeDataEnabling() {
    const bool whole = wholeData_->isChecked();
    gapFactor_->setEnabled(!whole);
    gapSampling_->setEnabled(!whole);
    gapResult_->setEnabled(!whole);
}

void GraphSettingsDialog::UpdateResult() {
    // This is display only; accept parses the field again itself.
    gapResult_->setText(QString::number(std::int64_t(doc_.SamplingSeconds()) *
                                        LeadingInteger(S(gapFactor_->text()))));
}

bool GraphSettingsDialog::ValidateScales(std::array<std::int32_t, kGraphValueSlots>& frLow,
                                         std::array<std::int32_t, kGraphValueSlots>& frHigh) {
    const auto& channels = doc_.Channels();
    for (int i = 0; i < doc_.ChannelCount(); ++i) {
        const Row& r = row_[std::size_t(i)];
        const ViewerChannel& ch = channels[std::size_t(i)];
        const QString tag = Q(ch.tag);
        // Each bound is parsed with the channel's own decimals. The loop stops at the first bad
        // channel, so the message names that channel's tag and which bound failed.
        const auto low = ParseScaleText(S(r.frLow->text()), ch.dotPosition);
        if (!low) {
            ui::ShowMessage(this, MsgIcon::Error, "Data Set Error !",
                            QString("%1 0% Input Error !").arg(tag));
            return false;
        }
        const auto high = ParseScaleText(S(r.frHigh->text()), ch.dotPosition);
        if (!high) {
            ui::ShowMessage(this, MsgIcon::Error, "Data Set Error !",
                            QString("%1 100% Input Error !").arg(tag));
            return false;
        }
        // Equal bounds are rejected too: low must be strictly below high.
        if (*low >= *high) {
            ui::ShowMessage(this, MsgIcon::Error, "Data Set Error !",
                            QString::fromUtf8("%1 Input Error !\n\n0%측 < 100%측").arg(tag));
            return false;
        }
        frLow[std::size_t(i)] = *low;
        frHigh[std::size_t(i)] = *high;
    }
    return true;
}

void GraphSettingsDialog::accept() {
    // Checked before the scales, so a bad gap is reported first; this box is parented to the main
    // window, unlike the scale errors.
    const std::int64_t gap = LeadingInteger(S(gapFactor_->text()));
    if (gap <= 0) {
        ui::ShowMessage(mainWindow_, MsgIcon::Error,
                        single_ ? "Data Set Error !" : "Data Set Error  !",
                        "Read Gap is must greater than 1 !");
        return;
    }
    // Shows the gap actually used: for example, 5 s sampling with factor 12 gives 60.
    gapResult_->setText(QString::number(std::int64_t(doc_.SamplingSeconds()) * gap));
    ViewerSettings settings;
    if (!ValidateScales(settings.frLow, settings.frHigh))
        return;
    settings.colours = workingColours_;
    settings.wholeData = wholeData_->isChecked();
    settings.gapFactor = gap;
    // The title is cut to 80 characters again, matching the field's limit.
    settings.title = S(title_->text().left(80));
    // shown is set only for recorded channels; other entries keep their ViewerSettings defaults.
    for (int i = 0; i < doc_.ChannelCount(); ++i)
        settings.shown[std::size_t(i)] = row_[std::size_t(i)].onOff->isChecked();
    // The sink lives only for this call and shows ApplySettings' messages over the main window.
    ui::WidgetMessageSink sink(mainWindow_);
    doc_.ApplySettings(settings, sink);
    QDialog::accept();
}

void GraphSettingsDialog::reject() {
    // Puts the document's colours back into workingColours_, so a later accept does not carry
    // picks made in a cancelled session.
    for (int i = 0; i < rows_; ++i)
        workingColours_[std::size_t(i)] = doc_.Channels()[std::size_t(i)].colour;
    QDialog::reject();
}
