/*
 * Builds and drives the single monitoring setup dialog: the controls mirror a SingleMoniSetup
 * through SingleSetupForm, loaded into them by Fill and read back by Form. Edits only set the
 * modified flag, and ticking a row's On box enables or disables that row's other controls. Open
 * File replaces setup_ with a loaded file and refills the controls, while Save File and OK first
 * validate the form and then write setup_ through the save dialog. OK goes on to ask whether to
 * run and whether to record graph data, and leaves the answers in runRequested_ and recordPath_
 * for the caller to read once the dialog closes. The file and colour dialogs can be replaced by
 * hooks so the flow runs without showing them.
 */
#include "monitor/single_setup_dialog.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "base/files.h"
#include "graphdata/unit_table.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"

namespace {

// A function-local static is built on first use, so the hook is empty until
// SetSingleFileDialogHook assigns one, and RunSingleFileDialog then shows the real dialog.
SingleFileDialogHook& FileHook() {
    static SingleFileDialogHook hook;
    return hook;
}

SingleColourDialogHook& ColourHook() {
    static SingleColourDialogHook hook;
    return hook;
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string S(const QString& text) {
    return text.toStdString();
}

// Takes digits only, up to maxLength of them, and the validator is parented to the edit so it is
// deleted along with it; the lower and upper ranges shown beside the fields are checked later by
// ValidateSingleSetup, not here.
QLineEdit* DigitsEdit(int maxLength, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(maxLength);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    return edit;
}

// Items are added in UnitTable order, so a combo index is a unit index, which Fill and Form rely
// on when they pass currentIndex straight through.
QComboBox* UnitList(QWidget* parent) {
    auto* list = new QComboBox(parent);
    for (const char* unit : UnitTable)
        list->addItem(QString::fromUtf8(unit));
    return list;
}

QLabel* Head(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Open and save requests differ only in title and mode, and both start in the setup folder and
// default to the SNG suffix.
SingleFileRequest SetupFileRequest(bool save, const QString& folder) {
    SingleFileRequest r;
    r.save = save;
    r.title = save ? "Save Single Monitoring File" : "Open Single Monitoring File";
    r.filter = "Register File (*.SNG)";
    r.defaultSuffix = "SNG";
    r.folder = folder;
    return r;
}

}  // namespace

void SetSingleFileDialogHook(SingleFileDialogHook hook) {
    FileHook() = std::move(hook);
}

void SetSingleColourDialogHook(SingleColourDialogHook hook) {
    ColourHook() = std::move(hook);
}

// An empty returned path means cancelled, both from the hook and from the real dialog; the
// trailing empty QString is passed as the last field of the file dialog's arguments.
QString RunSingleFileDialog(QWidget* owner, const SingleFileRequest& request) {
    if (FileHook())
        return FileHook()(request);
    return ui::RunFileDialog(owner, {request.title, request.folder, request.filter,
                                     request.defaultSuffix, request.save, QString()});
}



// Both folders are normalised with cleanPath before use, and a default-constructed setup_ is shown
// by the Fill call at the end.
SingleMoniConfigDlg::SingleMoniConfigDlg(const std::string& monitorFolder,
                                         const std::string& graphFolder, QWidget* parent)
    : QDialog(parent),
      folder_(QDir::cleanPath(Q(monitorFolder))),
      graphFolder_(QDir::cleanPath(Q(graphFolder))) {
    setObjectName("SingleMoniConfigDlg");
    setWindowTitle("Set Single Monitoring");

    auto* top = new QVBoxLayout(this);

    auto* titleRow = new QHBoxLayout;
    auto* titleLabel = new QLabel("&Title", this);
    title_ = new QLineEdit(this);
    title_->setObjectName("Title");
    title_->setMaxLength(80);
    titleLabel->setBuddy(title_);
    titleRow->addWidget(titleLabel);
    titleRow->addWidget(title_, 1);
    top->addLayout(titleRow);

    auto* comm = new QGroupBox("Communication", this);
    auto* commGrid = new QGridLayout(comm);
    auto* addressLabel = new QLabel("&Address", comm);
    address_ = DigitsEdit(2, comm);
    address_->setObjectName("Address");
    address_->setFixedWidth(40);
    addressLabel->setBuddy(address_);
    auto* samplingLabel = new QLabel("&Sampling", comm);
    sampling_ = DigitsEdit(4, comm);
    sampling_->setObjectName("Sampling");
    sampling_->setFixedWidth(56);
    samplingLabel->setBuddy(sampling_);
    commGrid->addWidget(addressLabel, 0, 0);
    commGrid->addWidget(address_, 0, 1);
    commGrid->addWidget(new QLabel("(1~99)", comm), 0, 2);
    commGrid->addWidget(samplingLabel, 0, 3);
    commGrid->addWidget(sampling_, 0, 4);
    commGrid->addWidget(new QLabel("(1~9999 sec)", comm), 0, 5);
    commGrid->setColumnStretch(6, 1);
    top->addWidget(comm);

    auto* digitalBox = new QGroupBox("Digital Data", this);
    auto* dg = new QGridLayout(digitalBox);
    dg->addWidget(Head("On\nOff", digitalBox), 0, 1);
    dg->addWidget(Head("Contents", digitalBox), 0, 2);
    dg->addWidget(Head("Register\nNo.", digitalBox), 0, 3);
    dg->addWidget(Head("Dot", digitalBox), 0, 4);
    dg->addWidget(Head("Unit", digitalBox), 0, 5);
    // Every row follows the same pattern: each control gets an object name and an accessible name
    // built from its 1-based number, for example "DigitalRegister3" and "Digital Data 3 Register
    // No." for k = 2.
    for (int k = 0; k < kSingleSlots; ++k) {
        const QString n = QString::number(k + 1);
        const QString name = "Digital Data " + n;
        DigitalRow& row = digital_[k];
        row.on = new QCheckBox(digitalBox);
        row.on->setObjectName("DigitalOn" + n);
        row.on->setAccessibleName(name + " On");
        row.contents = new QLineEdit(digitalBox);
        row.contents->setMaxLength(10);
        row.contents->setObjectName("DigitalContents" + n);
        row.contents->setAccessibleName(name + " Contents");
        row.reg = DigitsEdit(4, digitalBox);
        row.reg->setObjectName("DigitalRegister" + n);
        row.reg->setAccessibleName(name + " Register No.");
        row.dot = DigitsEdit(1, digitalBox);
        row.dot->setObjectName("DigitalDot" + n);
        row.dot->setAccessibleName(name + " Dot");
        row.unit = UnitList(digitalBox);
        row.unit->setObjectName("DigitalUnit" + n);
        row.unit->setAccessibleName(name + " Unit");
        row.contents->setMinimumWidth(110);
        row.reg->setFixedWidth(56);
        row.dot->setFixedWidth(32);
        dg->addWidget(Head(n, digitalBox), k + 1, 0);
        dg->addWidget(row.on, k + 1, 1, Qt::AlignCenter);
        dg->addWidget(row.contents, k + 1, 2);
        dg->addWidget(row.reg, k + 1, 3);
        dg->addWidget(row.dot, k + 1, 4);
        dg->addWidget(row.unit, k + 1, 5);
        // Clicking the On box marks the form modified and also re-runs EnableRows, because the
        // row's other controls follow its checked state.
        connect(row.on, &QCheckBox::clicked, this, [this] {
            MarkModified();
            EnableRows();
        });
        // textEdited, clicked and activated fire only on user input, so the setText, setChecked
        // and setCurrentIndex calls in Fill never mark the form modified.
        for (QLineEdit* e : {row.contents, row.reg, row.dot})
            connect(e, &QLineEdit::textEdited, this, [this] { MarkModified(); });
        connect(row.unit, &QComboBox::activated, this, [this] { MarkModified(); });
    }
    dg->setColumnStretch(6, 1);
    top->addWidget(digitalBox);

    auto* graphBox = new QGroupBox("Graph Data", this);
    auto* gg = new QGridLayout(graphBox);
    gg->addWidget(Head("On\nOff", graphBox), 0, 1);
    gg->addWidget(Head("Contents", graphBox), 0, 2);
    gg->addWidget(Head("Register\nNo.", graphBox), 0, 3);
    gg->addWidget(Head("FR-L", graphBox), 0, 4);
    gg->addWidget(Head("FR-H", graphBox), 0, 6);
    gg->addWidget(Head("Dot", graphBox), 0, 7);
    gg->addWidget(Head("Unit", graphBox), 0, 8);
    gg->addWidget(Head("Line\nColor", graphBox), 0, 9);
    for (int k = 0; k < kSingleSlots; ++k) {
        const QString n = QString::number(k + 1);
        const QString name = "Graph Data " + n;
        GraphRow& row = graph_[k];
        row.on = new QCheckBox(graphBox);
        row.on->setObjectName("GraphOn" + n);
        row.on->setAccessibleName(name + " On");
        row.contents = new QLineEdit(graphBox);
        row.contents->setMaxLength(10);
        row.contents->setObjectName("GraphContents" + n);
        row.contents->setAccessibleName(name + " Contents");
        row.reg = DigitsEdit(4, graphBox);
        row.reg->setObjectName("GraphRegister" + n);
        row.reg->setAccessibleName(name + " Register No.");
        row.frLow = new QLineEdit(graphBox);
        row.frLow->setMaxLength(10);
        row.frLow->setObjectName("GraphFRL" + n);
        row.frLow->setAccessibleName(name + " FR-L");
        row.frHigh = new QLineEdit(graphBox);
        row.frHigh->setMaxLength(10);
        row.frHigh->setObjectName("GraphFRH" + n);
        row.frHigh->setAccessibleName(name + " FR-H");
        row.dot = DigitsEdit(1, graphBox);
        row.dot->setObjectName("GraphDot" + n);
        row.dot->setAccessibleName(name + " Dot");
        row.unit = UnitList(graphBox);
        row.unit->setObjectName("GraphUnit" + n);
        row.unit->setAccessibleName(name + " Unit");
        // The swatch button shows the row number and takes its background from PaintSwatch; the
        // row's colour lives in row.colour as a reference value, not in the button.
        row.swatch = new QPushButton(n, graphBox);
        row.swatch->setObjectName("LineColor" + n);
        row.swatch->setAccessibleName("Line Color " + n);
        row.swatch->setFlat(true);
        row.swatch->setAutoFillBackground(true);
        row.swatch->setFixedWidth(36);
        row.colour = 0xC0C0C0;
        row.contents->setMinimumWidth(110);
        row.reg->setFixedWidth(56);
        row.dot->setFixedWidth(32);
        row.frLow->setFixedWidth(84);
        row.frHigh->setFixedWidth(84);
        gg->addWidget(Head(n, graphBox), k + 1, 0);
        gg->addWidget(row.on, k + 1, 1, Qt::AlignCenter);
        gg->addWidget(row.contents, k + 1, 2);
        gg->addWidget(row.reg, k + 1, 3);
        gg->addWidget(row.frLow, k + 1, 4);
        gg->addWidget(new QLabel(QString::fromUtf8("∼"), graphBox), k + 1, 5);
        gg->addWidget(row.frHigh, k + 1, 6);
        gg->addWidget(row.dot, k + 1, 7);
        gg->addWidget(row.unit, k + 1, 8);
        gg->addWidget(row.swatch, k + 1, 9);
        connect(row.on, &QCheckBox::clicked, this, [this] {
            MarkModified();
            EnableRows();
        });
        for (QLineEdit* e : {row.contents, row.reg, row.frLow, row.frHigh, row.dot})
            connect(e, &QLineEdit::textEdited, this, [this] { MarkModified(); });
        connect(row.unit, &QComboBox::activated, this, [this] { MarkModified(); });
        // k is captured by value, so each swatch opens the colour dialog for its own row.
        connect(row.swatch, &QPushButton::clicked, this, [this, k] { OnSwatch(k); });
    }
    gg->setColumnStretch(10, 1);
    top->addWidget(graphBox);

    auto* buttons = new QHBoxLayout;
    auto* open = new QPushButton("Open File", this);
    open->setObjectName("Open File");
    auto* save = new QPushButton("Save File", this);
    save->setObjectName("Save File");
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OK");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("Cancel");
    buttons->addWidget(open);
    buttons->addWidget(save);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    connect(open, &QPushButton::clicked, this, &SingleMoniConfigDlg::OnOpenFile);
    connect(save, &QPushButton::clicked, this, &SingleMoniConfigDlg::OnSaveFile);
    connect(ok, &QPushButton::clicked, this, &SingleMoniConfigDlg::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(title_, &QLineEdit::textEdited, this, [this] { MarkModified(); });
    connect(address_, &QLineEdit::textEdited, this, [this] { MarkModified(); });
    connect(sampling_, &QLineEdit::textEdited, this, [this] { MarkModified(); });

    // Fill must run after every row is built, because it writes to all kSingleSlots rows and calls
    // EnableRows.
    Fill();
}

// Copies a form built from setup_ into the controls, so opening a file only needs to replace
// setup_ and call this.
void SingleMoniConfigDlg::Fill() {
    const SingleSetupForm f = FormOfSetup(setup_);
    title_->setText(Q(f.title));
    address_->setText(Q(f.address));
    sampling_->setText(Q(f.sampling));
    for (int k = 0; k < kSingleSlots; ++k) {
        const auto& d = f.digital[k];
        DigitalRow& dr = digital_[k];
        dr.on->setChecked(d.on);
        dr.contents->setText(Q(d.contents));
        dr.reg->setText(Q(d.reg));
        dr.dot->setText(Q(d.dot));
        // A unit index outside 0..kUnitCount-1 falls back to the first unit, for example -1 shows
        // index 0 instead of leaving the combo with no selection.
        dr.unit->setCurrentIndex(d.unit >= 0 && d.unit < kUnitCount ? d.unit : 0);
        const auto& g = f.graph[k];
        GraphRow& gr = graph_[k];
        gr.on->setChecked(g.on);
        gr.contents->setText(Q(g.contents));
        gr.reg->setText(Q(g.reg));
        gr.frLow->setText(Q(g.frLow));
        gr.frHigh->setText(Q(g.frHigh));
        gr.dot->setText(Q(g.dot));
        gr.unit->setCurrentIndex(g.unit >= 0 && g.unit < kUnitCount ? g.unit : 0);
        gr.colour = g.colour;
        PaintSwatch(k);
    }
    EnableRows();
}

// Disables every control in a row except its On box when that box is unchecked; the On box itself
// stays usable so the row can be switched back on.
void SingleMoniConfigDlg::EnableRows() {
    for (DigitalRow& r : digital_) {
        const bool on = r.on->isChecked();
        for (QWidget* w : std::initializer_list<QWidget*>{r.contents, r.reg, r.dot, r.unit})
            w->setEnabled(on);
    }
    for (GraphRow& r : graph_) {
        const bool on = r.on->isChecked();
        for (QWidget* w : std::initializer_list<QWidget*>{r.contents, r.reg, r.frLow, r.frHigh,
                                                          r.dot, r.unit, r.swatch})
            w->setEnabled(on);
    }
}

// Sets both the Button and Window roles, since a flat, auto-filled button may paint from either,
// and picks white text when the colour's lightness is below 110 so the number stays readable.
void SingleMoniConfigDlg::PaintSwatch(int row) {
    QPushButton* swatch = graph_[row].swatch;
    const QColor colour = ColourOfRef(graph_[row].colour);
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Button, colour);
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::ButtonText, colour.lightness() < 110 ? Qt::white : Qt::black);
    swatch->setPalette(palette);
    swatch->update();
}

// A hook, when set, answers instead of the dialog, and an empty optional or an invalid colour
// leaves the row's colour unchanged.
void SingleMoniConfigDlg::OnSwatch(int row) {
    const QColor current = ColourOfRef(graph_[row].colour);
    std::optional<QColor> chosen;
    if (ColourHook()) {
        chosen = ColourHook()(current);
    } else {
        QColorDialog dialog(current, this);
        dialog.setOption(QColorDialog::DontUseNativeDialog, true);
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.selectedColor();
    }
    if (chosen && chosen->isValid()) {
        graph_[row].colour = RefOfColour(*chosen);
        PaintSwatch(row);
    }
    // The form is marked modified here whether or not a colour was chosen.
    MarkModified();
}

// Reads the controls as text exactly as typed, with no range checks, together with each row's unit
// index and stored colour.
SingleSetupForm SingleMoniConfigDlg::Form() const {
    SingleSetupForm f;
    f.title = S(title_->text());
    f.address = S(address_->text());
    f.sampling = S(sampling_->text());
    for (int k = 0; k < kSingleSlots; ++k) {
        const DigitalRow& d = digital_[k];
        f.digital[k] = {d.on->isChecked(), S(d.contents->text()), S(d.reg->text()),
                        S(d.dot->text()), d.unit->currentIndex()};
        const GraphRow& g = graph_[k];
        f.graph[k] = {
            g.on->isChecked(),   S(g.contents->text()), S(g.reg->text()),       S(g.frLow->text()),
            S(g.frHigh->text()), S(g.dot->text()),      g.unit->currentIndex(), g.colour};
    }
    return f;
}

// Both the form and setup_ are passed to ValidateSingleSetup; when it returns an error, its title
// and text are shown and the caller stops.
bool SingleMoniConfigDlg::Validate() {
    if (const auto error = ValidateSingleSetup(Form(), setup_)) {
        ui::ShowMessage(this, MsgIcon::Error, Q(error->title), Q(error->text));
        return false;
    }
    return true;
}

// The current file names are kept so that a failed load can restore them, while a cancelled dialog
// leaves them empty.
void SingleMoniConfigDlg::OnOpenFile() {
    const QString previousPath = filePath_;
    const QString previousName = fileName_;
    filePath_.clear();
    fileName_.clear();
    const QString path = RunSingleFileDialog(this, SetupFileRequest(false, folder_));
    if (path.isEmpty())
        return;  // the names stay empty
    const auto loaded = LoadSingleMoniSetup(S(path));
    if (!loaded) {
        filePath_ = previousPath;
        fileName_ = previousName;
        return;
    }
    // The loaded setup replaces setup_ only after a successful load, and Fill then shows it in the
    // controls.
    setup_ = *loaded;
    Fill();
    update();
    // Cleared after Fill so that edits made before the load no longer count, and OK will not ask
    // to save a file that was just opened.
    modified_ = false;
    filePath_ = path;
    fileName_ = QFileInfo(path).fileName();
}

// Writes setup_, not the controls, so callers run Validate first; a write failure shows an error
// but still returns true because a file was chosen.
bool SingleMoniConfigDlg::SaveWithDialog() {
    const QString path = RunSingleFileDialog(this, SetupFileRequest(true, folder_));
    if (path.isEmpty())
        return false;
    if (SaveSingleMoniSetup(S(path), setup_)) {
        filePath_ = path;
        fileName_ = QFileInfo(path).fileName();
    } else {
        ui::ShowMessage(this, MsgIcon::Error, "Single Monitoring File Save Failure!",
                        "Could Not Save On File !");
    }
    modified_ = false;
    return true;
}

void SingleMoniConfigDlg::OnSaveFile() {
    if (!Validate())
        return;
    SaveWithDialog();
}

// Validation comes first, and a form edited since the last open or save gets the save dialog
// before the run questions.
void SingleMoniConfigDlg::OnOk() {
    if (!Validate())
        return;
    if (modified_)
        SaveWithDialog();
    // The digital and graph counts of setup_ are checked after validation and saving; when both
    // are zero the dialog shows a warning and closes as rejected.
    if (setup_.digitalCount + setup_.graphCount < 1) {
        ui::ShowMessage(this, MsgIcon::Exclamation, "Stop Single Monitoring",
                        "You Must Set Data !");
        reject();
        return;
    }
    if (!ui::AskYesNo(this, "Run Single Monitoring ?", "Are You Sure to Run Single Monitoring ?")) {
        reject();
        return;
    }
    // Cleared first so that a No, or a cancelled save dialog, leaves the run without a graph
    // recording.
    recordPath_.clear();
    if (ui::AskYesNo(this, "Save Graph Data ?", "Do You Want to Save Graph Data ?")) {
        SingleFileRequest r;
        r.save = true;
        r.title = "Save Graph Data File";
        r.filter = "Register File (*.GRS)";
        r.defaultSuffix = "GRS";
        r.folder = graphFolder_;
        recordPath_ = RunSingleFileDialog(this, r);
    }
    // Set just before accept, so RunRequested is true only when the run was confirmed.
    runRequested_ = true;
    accept();
}
