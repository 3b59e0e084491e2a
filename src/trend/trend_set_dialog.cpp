/*
 * Builds the trend setup dialog: a title and sampling field above a grid of kTrendRows channel
 * rows, each with an on/off box, six edits and a colour button. Fill copies the bound settings
 * into the controls, and Validate gathers their texts so that ValidateTrendForm writes them back
 * only when every check passes. User edits, checkbox clicks and colour clicks set setupModified_;
 * a successful load or save clears it. OK validates, offers to save a changed setup, then asks
 * whether to run and for a recording path. File and colour dialogs go through static hooks that
 * tests can answer.
 */
#include "trend/trend_set_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/file_dialog.h"
#include "ui/message_box.h"

namespace {

// A function-local static holds the hook, so it is created on first use and shared by every
// dialog; SetFileHook replaces it for all later dialogs.
TrendSetDlg::FileHook& FileHookRef() {
    static TrendSetDlg::FileHook hook;
    return hook;
}

// Same pattern as the file hook: while this function is empty, ChooseColour shows the real
// QColorDialog.
TrendSetDlg::ColourChooser& ChooserRef() {
    static TrendSetDlg::ColourChooser chooser;
    return chooser;
}

// The byte count is passed explicitly, so the whole std::string is converted rather than stopping
// at a zero byte.
QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string S(const QString& s) {
    return s.toUtf8().toStdString();
}

// A width of 0 leaves the edit free to stretch in its layout, which the title uses; maxLength caps
// how many characters can be typed.
QLineEdit* MakeEdit(QWidget* parent, const QString& name, const QString& accessible, int maxLength,
                    int width) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(accessible);
    edit->setMaxLength(maxLength);
    if (width > 0)
        edit->setFixedWidth(width);
    return edit;
}

}  // namespace



void TrendSetDlg::SetFileHook(FileHook hook) {
    FileHookRef() = std::move(hook);
}

void TrendSetDlg::SetColourChooser(ColourChooser chooser) {
    ChooserRef() = std::move(chooser);
}

// settings_ refers to the caller's setup, so the reset below and a successful Validate change the
// program's setup directly, even if the dialog is later cancelled.
TrendSetDlg::TrendSetDlg(TrendSettings& settings, std::string trendFolder, std::string graphFolder,
                         QWidget* mainWindow)
    : QDialog(mainWindow),
      settings_(settings),
      trendFolder_(std::move(trendFolder)),
      graphFolder_(std::move(graphFolder)),
      mainWindow_(mainWindow) {
    setObjectName("TrendSetDlg");
    setWindowTitle("Set Trend Data");
    auto* top = new QVBoxLayout(this);

    auto* head = new QHBoxLayout;
    auto* titleLabel = new QLabel("&Title", this);
    title_ = MakeEdit(this, "title", "Title", kTrendTitleChars, 0);
    titleLabel->setBuddy(title_);
    head->addWidget(titleLabel);
    head->addWidget(title_, 1);
    head->addSpacing(20);
    auto* samplingLabel = new QLabel("&Sampling", this);
    sampling_ = MakeEdit(this, "sampling", "Sampling", 4, 60);
    samplingLabel->setBuddy(sampling_);
    head->addWidget(samplingLabel);
    head->addWidget(sampling_);
    head->addWidget(new QLabel("sec", this));
    top->addLayout(head);

    auto* group = new QGroupBox("Trend Data", this);
    auto* grid = new QGridLayout(group);
    const QStringList heads = {"No.",  "On/Off", "Addr", "Contents",  "Register No.",
                               "FR-L", "FR-H",   "Dot",  "Line Color"};
    for (int c = 0; c < heads.size(); ++c)
        grid->addWidget(new QLabel(heads[c], group), 0, c, Qt::AlignHCenter);
    for (int i = 0; i < kTrendRows; ++i) {
        Row& r = rows_[static_cast<std::size_t>(i)];
        const QString n = QString::number(i);
        const QString no = QString::number(i + 1);
        int c = 0;
        // Header labels fill grid row 0, so row i sits on grid row i + 1. Its number shows
        // zero-padded and 1-based, e.g. index 4 shows "05". Object names use the 0-based n, while
        // accessible names use the 1-based no.
        grid->addWidget(new QLabel(QString("%1").arg(i + 1, 2, 10, QChar('0')), group), i + 1, c++);
        r.onOff = new QCheckBox(group);
        r.onOff->setObjectName("onOff" + n);
        r.onOff->setAccessibleName("On/Off " + no);
        grid->addWidget(r.onOff, i + 1, c++, Qt::AlignHCenter);
        r.address = MakeEdit(group, "addr" + n, "Addr " + no, 2, 40);
        grid->addWidget(r.address, i + 1, c++);
        r.contents = MakeEdit(group, "contents" + n, "Contents " + no, kTrendTagChars, 110);
        grid->addWidget(r.contents, i + 1, c++);
        r.registerNo = MakeEdit(group, "register" + n, "Register No. " + no, 4, 60);
        grid->addWidget(r.registerNo, i + 1, c++);
        r.frLow = MakeEdit(group, "frLow" + n, "FR-L " + no, 8, 80);
        grid->addWidget(r.frLow, i + 1, c++);
        r.frHigh = MakeEdit(group, "frHigh" + n, "FR-H " + no, 8, 80);
        grid->addWidget(r.frHigh, i + 1, c++);
        r.dot = MakeEdit(group, "dot" + n, "Dot " + no, 1, 30);
        grid->addWidget(r.dot, i + 1, c++);
        r.colour = new QPushButton(no, group);
        r.colour->setObjectName("colour" + n);
        r.colour->setAccessibleName("Line Color " + no);
        r.colour->setFlat(true);
        r.colour->setAutoFillBackground(true);
        r.colour->setFixedWidth(56);
        grid->addWidget(r.colour, i + 1, c++);

        // clicked is raised only by the user, not by setChecked in Fill, so loading a file never
        // marks the setup as changed.
        connect(r.onOff, &QCheckBox::clicked, this, [this, i] {
            UpdateRowEnabling(i);
            setupModified_ = true;
        });
        connect(r.colour, &QPushButton::clicked, this, [this, i] { ChooseColour(i); });
        // textEdited, unlike textChanged, is not raised by the setText calls in Fill, so only
        // typing counts as a change.
        for (QLineEdit* e : {r.address, r.contents, r.registerNo, r.frLow, r.frHigh, r.dot})
            connect(e, &QLineEdit::textEdited, this, [this] { setupModified_ = true; });
    }
    for (QLineEdit* e : {title_, sampling_})
        connect(e, &QLineEdit::textEdited, this, [this] { setupModified_ = true; });
    top->addWidget(group);

    auto* buttons = new QHBoxLayout;
    auto* open = new QPushButton("&Open File", this);
    open->setObjectName("Open File");
    auto* save = new QPushButton("&Save File", this);
    save->setObjectName("Save File");
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OK");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("Cancel");
    buttons->addWidget(open);
    buttons->addWidget(save);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    connect(open, &QPushButton::clicked, this, &TrendSetDlg::OpenFile);
    connect(save, &QPushButton::clicked, this, &TrendSetDlg::SaveFile);
    connect(ok, &QPushButton::clicked, this, &TrendSetDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &TrendSetDlg::reject);

    // Every opening starts from the defaults; the previous trend is not remembered.
    settings_ = TrendSettings::Defaults();
    Fill();
    // Clearing the flag here means a dialog closed untouched does not offer to save the defaults.
    setupModified_ = false;
}

void TrendSetDlg::Fill() {
    title_->setText(Q(settings_.title));
    sampling_->setText(QString::number(settings_.samplingSeconds));
    for (int i = 0; i < kTrendRows; ++i) {
        const auto k = static_cast<std::size_t>(i);
        Row& r = rows_[k];
        // "%2d" pads with a space, so address 7 shows " 7", and "%04d" shows register 12 as
        // "0012". LeadingInt skips the leading blank and reads both back as 7 and 12.
        r.address->setText(QString::asprintf("%2d", settings_.addresses[k]));
        r.contents->setText(Q(settings_.tags[k]));
        r.registerNo->setText(QString::asprintf("%04d", settings_.registers[k]));
        // FR values are shown with the row's dot position; FormatTrendScaled uses a plain integer
        // when the dot is outside 1..3.
        r.frLow->setText(Q(FormatTrendScaled(settings_.frLow[k], settings_.dotPosition[k])));
        r.frHigh->setText(Q(FormatTrendScaled(settings_.frHigh[k], settings_.dotPosition[k])));
        r.dot->setText(QString::asprintf("%1d", settings_.dotPosition[k]));
        // colours_ is the working copy the buttons edit; settings_ gets it only through Validate.
        colours_[k] = settings_.colours[k];
        ShowColour(i);
        // setChecked does not raise clicked, so the row's edits are enabled or greyed here by an
        // explicit call.
        r.onOff->setChecked(settings_.enabled[k] != 0);
        UpdateRowEnabling(i);
    }
}

// The stored reference is turned into a QColor and shown as the button's background, with black
// text so the row number stays readable.
void TrendSetDlg::ShowColour(int i) {
    const QColor c = ColourOfRef(colours_[static_cast<std::size_t>(i)]);
    rows_[static_cast<std::size_t>(i)].colour->setStyleSheet(
        QString("QPushButton { background-color: %1; color: black; border: 1px solid gray; }")
            .arg(c.name()));
}

void TrendSetDlg::ChooseColour(int i) {
    // The click counts as a change even when the chooser is cancelled.
    setupModified_ = true;
    const QColor initial = ColourOfRef(colours_[static_cast<std::size_t>(i)]);
    std::optional<QColor> chosen;
    // A set chooser takes precedence and signals a cancel with an empty optional; the real dialog
    // returns an invalid colour when cancelled.
    if (ChooserRef()) {
        chosen = ChooserRef()(initial, this);
    } else {
        const QColor c = QColorDialog::getColor(initial, this, "Color");
        if (c.isValid())
            chosen = c;
    }
    if (!chosen)
        return;
    // Only a chosen colour replaces the stored one, converted back to the stored form by
    // RefOfColour.
    colours_[static_cast<std::size_t>(i)] = RefOfColour(*chosen);
    ShowColour(i);
}

void TrendSetDlg::UpdateRowEnabling(int i) {
    Row& r = rows_[static_cast<std::size_t>(i)];
    const bool on = r.onOff->isChecked();
    // Disabled edits keep their text. Validate still reads them, and ValidateTrendForm skips the
    // range checks for rows that are off.
    for (QLineEdit* e : {r.address, r.contents, r.registerNo, r.frLow, r.frHigh, r.dot})
        e->setEnabled(on);
}

// settings_ changes only when every entry passes, because ValidateTrendForm works on a copy. A
// sampling error is shown over this dialog; row errors are shown over the main window, as
// ownedByDialog selects.
bool TrendSetDlg::Validate() {
    TrendFormTexts form;
    form.title = S(title_->text());
    form.sampling = S(sampling_->text());
    for (int i = 0; i < kTrendRows; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const Row& r = rows_[k];
        TrendRowTexts& t = form.rows[k];
        t.on = r.onOff->isChecked();
        t.address = S(r.address->text());
        t.tag = S(r.contents->text());
        t.reg = S(r.registerNo->text());
        t.frLow = S(r.frLow->text());
        t.frHigh = S(r.frHigh->text());
        t.dot = S(r.dot->text());
        t.colour = colours_[k];
    }
    const auto error = ValidateTrendForm(form, settings_);
    if (!error)
        return true;
    ui::ShowMessage(error->ownedByDialog ? static_cast<QWidget*>(this) : mainWindow_,
                    MsgIcon::Error, "Data Set Error !", Q(error->text));
    return false;
}

// An empty returned path means the dialog was cancelled, from either the hook or the real one.
QString TrendSetDlg::RunFileDialog(const FileRequest& request) {
    if (FileHookRef())
        return FileHookRef()(request);
    return ui::RunFileDialog(this, {request.title, request.folder, request.filter,
                                     request.defaultSuffix, request.save, request.selected});
}

namespace {

QString FolderOrStartup(const std::string& folder) {
    const QString f = Q(folder);
    // An empty or missing folder falls back to the current working directory; cleanPath normalises
    // separators and "..".
    return QDir::cleanPath(QFileInfo(f).isDir() ? f : QDir::currentPath());
}

}  // namespace

// Saves the already validated settings_, not the controls. A write failure is reported, but the
// function still returns true and clears setupModified_, because a name was chosen.
bool TrendSetDlg::OfferSave() {
    FileRequest request;
    request.save = true;
    request.title = "Save Trend Data File";
    request.filter = "Register File (*.TRD)";
    request.defaultSuffix = "TRD";
    request.folder = FolderOrStartup(trendFolder_);
    request.selected = trdPath_;
    const QString path = RunFileDialog(request);
    if (path.isEmpty())
        return false;
    trdPath_ = path;
    if (!SaveTrendFile(S(path), settings_)) {
        ui::ShowMessage(mainWindow_, MsgIcon::Error, "Trend File Save Failure!",
                        "Could Not Save On File !");
    }
    setupModified_ = false;
    return true;
}

void TrendSetDlg::OpenFile() {
    FileRequest request;
    request.title = "Open Trend Data File";
    request.filter = "Register File (*.TRD)";
    request.defaultSuffix = "TRD";
    request.folder = FolderOrStartup(trendFolder_);
    const QString path = RunFileDialog(request);
    // Cancelling Open forgets the last .TRD name, so the next save dialog offers none.
    if (path.isEmpty()) {
        trdPath_.clear();
        return;
    }
    // A file that cannot be read whole changes nothing and says nothing.
    const auto loaded = LoadTrendFile(S(path));
    if (!loaded)
        return;
    // A loaded file replaces settings_ without validation. Fill shows it, and the flag is cleared
    // because the controls now match the file.
    settings_ = *loaded;
    trdPath_ = path;
    Fill();
    setupModified_ = false;
}

void TrendSetDlg::SaveFile() {
    // Validating first puts the current controls into settings_, so the file gets the checked
    // values.
    if (!Validate())
        return;
    OfferSave();
}

// A failed validation keeps the dialog open. The result of the save offer is ignored, so declining
// to save still goes on to the run question.
void TrendSetDlg::accept() {
    if (!Validate())
        return;
    if (setupModified_)
        OfferSave();
    // Both results are reset on each OK, so a "No" answer leaves runRequested_ false with no
    // recording.
    runRequested_ = false;
    recordPath_.clear();
    // The run question is asked only when at least one row is enabled.
    if (settings_.enabledCount >= 1 &&
        ui::AskYesNo(mainWindow_, "Run Trending ?", "Are You Sure to Run Trending ?")) {
        FileRequest request;
        request.save = true;
        request.title = "Save Graph Data File";
        request.filter = "Register File (*.GRT)";
        request.defaultSuffix = "GRT";
        request.folder = FolderOrStartup(graphFolder_);
        const QString path = RunFileDialog(request);
        // A cancelled recording dialog still runs the trend, just without a recording.
        if (!path.isEmpty())
            recordPath_ = S(path);
        runRequested_ = true;
    }
    // Once validation has passed, the dialog closes with Accepted, whatever the answers to the
    // questions.
    QDialog::accept();
}
