/*
 * Implements the multidrop monitoring list: a dialog with a fixed number of rows, each a
 * controller address with up to two registers, and a dialog that edits one row. While the dialog
 * is open, the list widget holds the rows as text. ListToTable turns them into a table of fitted
 * fields, and TableToList does the reverse after a file is opened. Copy and Paste go through one
 * program-wide clipboard, so rows can move between dialogs opened one after another. File dialogs
 * go through a replaceable hook. OK saves through a dialog when the setup changed, then asks
 * before requesting a run.
 */
#include "monitor/monitoring_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "ui/file_dialog.h"
#include "ui/message_box.h"

namespace {

// A function-local static, so the hook exists before anyone sets it; it stays empty until
// SetMulFileDialogHook stores one.
MulFileDialogHook& Hook() {
    static MulFileDialogHook hook;
    return hook;
}

// A set hook answers the request in place of the real file dialog; callers take an empty path from
// either as nothing chosen.
QString RunFileDialog(QWidget* owner, const MulFileDialogRequest& request) {
    if (Hook())
        return Hook()(request);
    return ui::RunFileDialog(owner, {request.title, request.folder, request.filter,
                                     request.defaultSuffix, request.save, QString()});
}

// Open and save use the same request, differing only in title and save flag; cleanPath normalises
// the folder's separators and redundant parts.
MulFileDialogRequest MakeRequest(bool save, const std::string& folder) {
    MulFileDialogRequest request;
    request.save = save;
    request.title = save ? "Save MultiDrop Data File" : "Open MultiDrop Data File";
    request.filter = "Register File (*.MUL)";
    request.defaultSuffix = "MUL";
    request.folder = QDir::cleanPath(QString::fromStdString(folder));
    return request;
}

// A number typed into the list or a dialog; empty or unreadable text counts as 0, as the
// dialog's digit-only edits can hold nothing else.
int Number(const QString& text) {
    // Blanks around the number are ignored, so " 7" reads as 7.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Formats one int with a printf-style format, e.g. "%04d" with 12 gives "0012".
QString Printed(const char* format, int value) {
    return QString::asprintf(format, value);
}

QString FromStd(const std::string& s) {
    return QString::fromStdString(s);
}

// Header text, starting width in pixels and alignment of one list column; kColumns lists them in
// the list's column order.
struct ColumnSpec {
    const char* text;
    int width;
    Qt::Alignment alignment;
};
constexpr ColumnSpec kColumns[kMultiDropColumns] = {
    {"No", 30, Qt::AlignLeft},        {"Addr", 40, Qt::AlignHCenter},
    {"Title", 100, Qt::AlignLeft},    {"Contents1", 70, Qt::AlignLeft},
    {"Reg.1", 50, Qt::AlignHCenter},  {"Dpps1", 50, Qt::AlignHCenter},
    {"Contents2", 70, Qt::AlignLeft}, {"Reg.2", 50, Qt::AlignHCenter},
    {"Dpps2", 50, Qt::AlignHCenter},
};

// The columns of a table row as the list shows it (the number column left empty).
QStringList ColumnsOf(const MultiDropRow& row) {
    QStringList c;
    for (int i = 0; i < kMultiDropColumns; ++i)
        c << QString();
    c[kColAddress] = FromStd(row.address);
    c[kColTitle] = FromStd(row.title);
    c[kColContents1] = FromStd(row.contents1);
    c[kColRegister1] = FromStd(row.register1);
    c[kColDot1] = Printed("%1d", row.dotPosition1);
    c[kColContents2] = FromStd(row.contents2);
    c[kColRegister2] = FromStd(row.register2);
    // The second dot position is shown only for a row with a second register, so an unused second
    // register leaves that column empty instead of showing 0.
    if (row.hasRegister2 == 1)
        c[kColDot2] = Printed("%1d", row.dotPosition2);
    return c;
}

}  // namespace

// One clipboard for the whole program, shared by every MonitoringDlg; Copy fills it and Paste
// reads it.
MultiDropClipboard& TheMultiDropClipboard() {
    static MultiDropClipboard clipboard;
    return clipboard;
}

// Storing an empty function brings back the real file dialog.
void SetMulFileDialogHook(MulFileDialogHook hook) {
    Hook() = std::move(hook);
}

// ---------------------------------------------------------------------------------------
// EachMonitorSetDlg

EachMonitorSetDlg::EachMonitorSetDlg(int rowNumber, const QStringList& columns, QWidget* parent)
    : QDialog(parent), columns_(columns) {
    // Pads the given columns so that each kCol index used below is valid even for a short list.
    while (columns_.size() < kMultiDropColumns)
        columns_ << QString();
    setObjectName("EachMonitorSetDlg");
    setWindowTitle(
        QString("%1 (%2)").arg("Set Monitoring Data", QString::asprintf("No. %d", rowNumber)));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    // Address and register edits take digits only, with lengths that fit the ranges accept checks:
    // two digits for addresses 1-99, four for registers 1-699.
    address_ = AddEdit("Address", 2, true);
    title_ = AddEdit("Title", 15, false);
    auto* addressLabel = new QLabel("&Address", this);
    addressLabel->setBuddy(address_);
    auto* titleLabel = new QLabel("&Title", this);
    titleLabel->setBuddy(title_);
    top->addWidget(addressLabel, 0, 0);
    top->addWidget(address_, 0, 1);
    top->addWidget(new QLabel(QString::fromUtf8("(1∼99)"), this), 0, 2);
    top->addWidget(titleLabel, 1, 0);
    top->addWidget(title_, 1, 1, 1, 2);
    address_->setMaximumWidth(50);
    top->setColumnStretch(2, 1);
    layout->addLayout(top);

    // Builds one register group and returns its three edits through the reference parameters, so
    // both groups share this code.
    auto makeGroup = [this](const QString& title, int n, QLineEdit*& reg, QLineEdit*& contents,
                            QLineEdit*& dot) {
        auto* box = new QGroupBox(title, this);
        auto* form = new QFormLayout(box);
        reg = AddEdit(QString("Register No.%1").arg(n), 4, true);
        contents = AddEdit(QString("Contents-%1").arg(n), 5, false);
        dot = AddEdit(QString("Dot Position-%1").arg(n), 1, true);
        form->addRow(new QLabel(QString("Register No.%1").arg(n), box), reg);
        form->addRow(new QLabel(QString("Contents-%1").arg(n), box), contents);
        form->addRow(new QLabel(QString("Dot Position-%1").arg(n), box), dot);
        // Makes each row's edit the buddy of the label beside it.
        for (int r = 0; r < form->rowCount(); ++r) {
            auto* label = qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::LabelRole)->widget());
            label->setBuddy(form->itemAt(r, QFormLayout::FieldRole)->widget());
        }
        return box;
    };
    auto* groups = new QHBoxLayout;
    groups->addWidget(makeGroup("Set Register 1", 1, register1_, contents1_, dot1_));
    groups->addWidget(makeGroup("Set Register 2", 2, register2_, contents2_, dot2_));
    layout->addLayout(groups);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OK");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("Cancel");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &EachMonitorSetDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &EachMonitorSetDlg::reject);

    // Shows the row as it stands; the number column is not edited and is passed back unchanged.
    address_->setText(columns_[kColAddress]);
    title_->setText(columns_[kColTitle]);
    register1_->setText(columns_[kColRegister1]);
    contents1_->setText(columns_[kColContents1]);
    dot1_->setText(columns_[kColDot1]);
    register2_->setText(columns_[kColRegister2]);
    contents2_->setText(columns_[kColContents2]);
    dot2_->setText(columns_[kColDot2]);
}

// The validator repeats the length limit, so a digits-only edit holds 0 to maxLength digits; empty
// text is allowed while typing and is checked in accept.
QLineEdit* EachMonitorSetDlg::AddEdit(const QString& name, int maxLength, bool digitsOnly) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setAccessibleName(name);
    edit->setMaxLength(maxLength);
    if (digitsOnly) {
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QString("[0-9]{0,%1}").arg(maxLength)), edit));
    }
    return edit;
}

// Checks the fields in screen order and stops at the first bad one, showing a message and
// selecting that edit. The dialog then stays open, because QDialog::accept is not reached.
void EachMonitorSetDlg::accept() {
    const auto refuse = [this](const char* title, const char* text, QLineEdit* edit) {
        ui::ShowMessage(this, MsgIcon::Error, title, text);
        edit->setFocus();
        edit->selectAll();
    };
    const int address = Number(address_->text());
    // Number turns empty text into 0, so an empty address fails here.
    if (address < 1 || address > 99)
        return refuse("Address Set Error !", "Illegal Address Set !", address_);
    const int register1 = Number(register1_->text());
    if (register1 < 1 || register1 > 699)
        return refuse("Data Set Error !", "Illegal Register1 No. Set !", register1_);
    const int dot1 = Number(dot1_->text());
    if (dot1 < 0 || dot1 > 3)
        return refuse("Data Set Error !", "Illegal Dot Position-1 Set !", dot1_);
    // An empty second register means the row has only one; its contents and dot position are then
    // ignored and stored empty.
    const bool hasRegister2 = !register2_->text().isEmpty();
    int register2 = 0, dot2 = 0;
    if (hasRegister2) {
        register2 = Number(register2_->text());
        if (register2 < 1 || register2 > 699)
            return refuse("Data Set Error !", "Illegal Register2 No. Set !", register2_);
        dot2 = Number(dot2_->text());
        if (dot2 < 0 || dot2 > 3)
            return refuse("Data Set Error !", "Illegal Dot Position-2 Set !", dot2_);
    }
    // Stores padded text, so "7" becomes "07" and register "12" becomes "0012", the same padding
    // that ListToTable applies.
    columns_[kColAddress] = Printed("%02d", address);
    columns_[kColTitle] = title_->text();
    columns_[kColContents1] = contents1_->text();
    columns_[kColRegister1] = Printed("%04d", register1);
    columns_[kColDot1] = Printed("%1d", dot1);
    columns_[kColContents2] = hasRegister2 ? contents2_->text() : QString();
    columns_[kColRegister2] = hasRegister2 ? Printed("%04d", register2) : QString();
    columns_[kColDot2] = hasRegister2 ? Printed("%1d", dot2) : QString();
    QDialog::accept();
}

// ---------------------------------------------------------------------------------------
// MonitoringDlg

MonitoringDlg::MonitoringDlg(MultiDropTable& table, std::string monitorFolder,
                             std::function<void()> requestRun, QWidget* parent)
    : QDialog(parent),
      table_(table),
      monitorFolder_(std::move(monitorFolder)),
      requestRun_(std::move(requestRun)) {
    setObjectName("MonitoringDlg");
    setWindowTitle(QString());
    resize(600, 340);

    auto* layout = new QVBoxLayout(this);
    list_ = new QTreeWidget(this);
    list_->setObjectName("MonitoringList");
    list_->setAccessibleName("Monitoring Data");
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setItemsExpandable(false);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setColumnCount(kMultiDropColumns);
    auto* header = new QTreeWidgetItem;
    for (int c = 0; c < kMultiDropColumns; ++c) {
        header->setText(c, kColumns[c].text);
        header->setTextAlignment(c, kColumns[c].alignment | Qt::AlignVCenter);
    }
    list_->setHeaderItem(header);
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionsMovable(false);
    for (int c = 0; c < kMultiDropColumns; ++c)
        list_->header()->resizeSection(c, kColumns[c].width);
    // The list always holds kMultiDropMaxRows items, each numbered from 1, so topLevelItem(row) is
    // valid for every row index that the methods below use.
    for (int row = 0; row < kMultiDropMaxRows; ++row) {
        auto* item = new QTreeWidgetItem(list_);
        for (int c = 0; c < kMultiDropColumns; ++c)
            item->setTextAlignment(c, kColumns[c].alignment | Qt::AlignVCenter);
        item->setText(kColNo, QString::asprintf("%3d", row + 1));
    }
    layout->addWidget(list_);

    auto* rowButtons = new QHBoxLayout;
    auto* edit = AddButton("Edit");
    auto* del = AddButton("Delete");
    auto* delAll = AddButton("Delete All");
    auto* copy = AddButton("Copy");
    paste_ = AddButton("Paste");
    for (QPushButton* b : {edit, del, delAll, copy, paste_})
        rowButtons->addWidget(b);
    rowButtons->addStretch();
    layout->addLayout(rowButtons);
    auto* fileButtons = new QHBoxLayout;
    auto* open = AddButton("Open File");
    auto* save = AddButton("Save File");
    auto* ok = AddButton("OK");
    auto* cancel = AddButton("Cancel");
    fileButtons->addWidget(open);
    fileButtons->addWidget(save);
    fileButtons->addStretch();
    fileButtons->addWidget(ok);
    fileButtons->addWidget(cancel);
    layout->addLayout(fileButtons);
    ok->setDefault(true);

    connect(edit, &QPushButton::clicked, this, &MonitoringDlg::OnEdit);
    connect(del, &QPushButton::clicked, this, &MonitoringDlg::OnDelete);
    connect(delAll, &QPushButton::clicked, this, &MonitoringDlg::OnDeleteAll);
    connect(copy, &QPushButton::clicked, this, &MonitoringDlg::OnCopy);
    connect(paste_, &QPushButton::clicked, this, &MonitoringDlg::OnPaste);
    connect(open, &QPushButton::clicked, this, &MonitoringDlg::OnOpenFile);
    connect(save, &QPushButton::clicked, this, &MonitoringDlg::OnSaveFile);
    connect(ok, &QPushButton::clicked, this, &MonitoringDlg::OnOk);
    connect(cancel, &QPushButton::clicked, this, &MonitoringDlg::reject);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { OnEdit(); });

    // The row that Delete empties: the first selected row after a click. Selecting with the
    // keyboard (or through a screen reader) counts as a click too.
    const auto remember = [this] {
        const std::vector<int> rows = SelectedRows();
        lastClicked_ = rows.empty() ? -1 : rows.front();
    };
    connect(list_, &QTreeWidget::itemClicked, this, remember);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, remember);

    // Paste stays disabled until a Copy in this dialog, even when the shared clipboard already
    // holds rows from an earlier dialog.
    paste_->setEnabled(false);
}

QPushButton* MonitoringDlg::AddButton(const QString& text) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(text);
    // Not auto-default, so Enter goes to OK, the one default button.
    button->setAutoDefault(false);
    return button;
}

QStringList MonitoringDlg::RowColumns(int row) const {
    QStringList c;
    const QTreeWidgetItem* item = list_->topLevelItem(row);
    for (int i = 0; i < kMultiDropColumns; ++i)
        c << item->text(i);
    return c;
}

void MonitoringDlg::SetRowColumns(int row, const QStringList& columns) {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    // Starts at the address column so that the row number is never overwritten; columns missing
    // from the list are cleared.
    for (int i = kColAddress; i < kMultiDropColumns; ++i)
        item->setText(i, i < columns.size() ? columns[i] : QString());
}

// An empty list clears every column but the number.
void MonitoringDlg::ClearRow(int row) {
    SetRowColumns(row, QStringList());
}

std::vector<int> MonitoringDlg::SelectedRows() const {
    std::vector<int> rows;
    for (int row = 0; row < kMultiDropMaxRows; ++row) {
        if (list_->topLevelItem(row)->isSelected())
            rows.push_back(row);
    }
    return rows;
}

// Rows whose address reads as 0, including empty rows, are skipped, so the table holds the used
// rows packed from the front and gaps in the list disappear. Each text passes through FitMulField
// with its field's size.
MultiDropTable MonitoringDlg::ListToTable() const {
    MultiDropTable table;
    for (int row = 0; row < kMultiDropMaxRows; ++row) {
        const QStringList c = RowColumns(row);
        const int address = Number(c[kColAddress]);
        if (address <= 0)
            continue;
        // Each text is kept as its field stores it, so the run shows what the file holds.
        MultiDropRow& out = table.rows[static_cast<std::size_t>(table.count++)];
        out.address = FitMulField(Printed("%02d", address).toStdString(), kMulAddressSize);
        out.title = FitMulField(c[kColTitle].toStdString(), kMulTitleSize);
        out.contents1 = FitMulField(c[kColContents1].toStdString(), kMulContents1Size);
        out.register1 =
            FitMulField(Printed("%04d", Number(c[kColRegister1])).toStdString(), kMulRegisterSize);
        out.dotPosition1 = Number(c[kColDot1]);
        if (c[kColRegister2].isEmpty()) {
            // Without a second register, the other second-register fields keep their defaults.
            out.hasRegister2 = 0;
        } else {
            out.register2 = FitMulField(Printed("%04d", Number(c[kColRegister2])).toStdString(),
                                        kMulRegisterSize);
            out.contents2 = FitMulField(c[kColContents2].toStdString(), kMulContents2Size);
            out.dotPosition2 = Number(c[kColDot2]);
            out.hasRegister2 = 1;
        }
    }
    return table;
}

void MonitoringDlg::TableToList(const MultiDropTable& table) {
    // Clamps the count so that a negative or too large count from a file cannot index past the
    // rows.
    const int count = std::clamp(table.count, 0, kMultiDropMaxRows);
    for (int row = 0; row < kMultiDropMaxRows; ++row) {
        if (row < count)
            SetRowColumns(row, ColumnsOf(table.rows[static_cast<std::size_t>(row)]));
        else
            ClearRow(row);
    }
    // The list was replaced, so Paste is disabled until the next Copy, and Delete has no row until
    // the next click or selection.
    paste_->setEnabled(false);
    lastClicked_ = -1;
}

void MonitoringDlg::OnEdit() {
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    // With several rows selected, only the first is edited.
    const int row = rows.front();
    EachMonitorSetDlg dialog(row + 1, RowColumns(row), this);
    if (dialog.exec() == QDialog::Accepted)
        SetRowColumns(row, dialog.Columns());
    // The flag is set even when the edit dialog was cancelled.
    setupModified_ = true;
}

// Empties only the row remembered from the last click or selection change, not every selected row.
// Clearing text does not change the selection, so a second Delete does nothing until a new
// selection.
void MonitoringDlg::OnDelete() {
    if (lastClicked_ < 0)
        return;
    ClearRow(lastClicked_);
    setupModified_ = true;
    lastClicked_ = -1;
}

void MonitoringDlg::OnDeleteAll() {
    for (int row = 0; row < kMultiDropMaxRows; ++row)
        ClearRow(row);
    setupModified_ = true;
}

void MonitoringDlg::OnCopy() {
    MultiDropClipboard& clipboard = TheMultiDropClipboard();
    // Each Copy replaces the clipboard's whole contents.
    clipboard.count = 0;
    for (int row : SelectedRows()) {
        const QStringList c = RowColumns(row);
        MultiDropRow& out = clipboard.rows[static_cast<std::size_t>(clipboard.count++)];
        out = MultiDropRow{};
        out.address = c[kColAddress].toStdString();
        out.title = c[kColTitle].toStdString();
        out.contents1 = c[kColContents1].toStdString();
        // The first register is padded here, so an empty row gets "0000", but its address stays
        // empty, and Paste uses that to clear the target row.
        out.register1 = Printed("%04d", Number(c[kColRegister1])).toStdString();
        out.dotPosition1 = Number(c[kColDot1]);
        out.contents2 = c[kColContents2].toStdString();
        out.register2 = c[kColRegister2].toStdString();
        out.dotPosition2 = Number(c[kColDot2]);
        // A second register counts as present only when its text is non-empty, the same test
        // ListToTable uses.
        out.hasRegister2 = out.register2.empty() ? 0 : 1;
    }
    paste_->setEnabled(clipboard.count > 0);
    // Copying sets the modified flag although the list does not change.
    if (clipboard.count > 0)
        setupModified_ = true;
}

void MonitoringDlg::OnPaste() {
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    const MultiDropClipboard& clipboard = TheMultiDropClipboard();
    // Pastes from the first selected row downward and drops clipboard rows that would pass the
    // last row; three rows pasted at the second-to-last row fill two.
    int row = rows.front();
    for (int i = 0; i < clipboard.count && row < kMultiDropMaxRows; ++i, ++row) {
        const MultiDropRow& r = clipboard.rows[static_cast<std::size_t>(i)];
        // An empty row copied stays an empty row.
        if (r.address.empty())
            ClearRow(row);
        else
            SetRowColumns(row, ColumnsOf(r));
    }
    setupModified_ = true;
}

void MonitoringDlg::OnOpenFile() {
    // The path is cleared before the dialog and restored only when loading fails, so a cancelled
    // dialog leaves no remembered file.
    const QString previousPath = filePath_, previousName = fileName_;
    filePath_.clear();
    fileName_.clear();
    const QString path = RunFileDialog(this, MakeRequest(false, monitorFolder_));
    if (path.isEmpty())
        return;
    filePath_ = path;
    fileName_ = QFileInfo(path).fileName();
    const auto loaded = LoadMultiDropFile(path.toStdString());
    if (!loaded) {
        // An unreadable file changes nothing and shows no message.
        filePath_ = previousPath;
        fileName_ = previousName;
        return;
    }
    // A successful load replaces both the stored table and the list, and counts as unmodified.
    table_ = *loaded;
    TableToList(table_);
    setupModified_ = false;
}

void MonitoringDlg::SaveThroughDialog() {
    const QString path = RunFileDialog(this, MakeRequest(true, monitorFolder_));
    if (path.isEmpty())
        return;
    filePath_ = path;
    fileName_ = QFileInfo(path).fileName();
    // The stored table is rebuilt from the list before writing, so it changes even when the save
    // then fails; a cancelled dialog changes nothing.
    table_ = ListToTable();
    if (!SaveMultiDropFile(table_, path.toStdString()))
        ui::ShowMessage(this, MsgIcon::Error, "File Save Failure!", "Could Not Save On File !");
}

void MonitoringDlg::OnSaveFile() {
    SaveThroughDialog();
}

// Saves only when the list changed since opening or the last load, and cancelling that save does
// not stop OK. The stored table is refreshed from the list only by a save, so without one the row
// count checked is that of the table as given or loaded. The dialog closes in every case.
void MonitoringDlg::OnOk() {
    if (setupModified_)
        SaveThroughDialog();
    if (table_.count >= 1 &&
        ui::AskYesNo(this, "Run Multidrop Monitoring ?",
                     "Are You Sure to Run Multidrop Monitoring ?") &&
        requestRun_) {
        requestRun_();
    }
    accept();
}
