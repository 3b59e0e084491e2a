// The multidrop setup dialogs offscreen: the list, the row dialog's checks, Copy and Paste,
// the ".MUL" file through Open File / Save File, and the OK sequence.
#include "monitor/monitoring_dialog.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>

#include "base/files.h"
#include "editor/modal_script.h"
#include "support/message_recorder.h"
#include "support/scratch_dir.h"

// Opens Qt's namespace so that GoogleTest finds these PrintTo overloads by argument-dependent
// lookup and shows QString and QStringList values as readable text in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
// Joins the columns with '|' inside brackets, so a failed row comparison shows each column and
// where an empty one falls.
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join('|').toStdString() << ']';
}
QT_END_NAMESPACE

namespace {

using Columns = QStringList;

// The nine columns of a row without its number.
Columns Row(const char* addr, const char* title, const char* c1, const char* r1, const char* d1,
            const char* c2 = "", const char* r2 = "", const char* d2 = "") {
    // Column 0, the row number, is left empty so that rows compare without it. The defaults give a
    // row with no second register: Row("07", "Oven", "PV", "0012", "1") is ["", "07", "Oven",
    // "PV", "0012", "1", "", "", ""].
    return {"", addr, title, c1, r1, d1, c2, r2, d2};
}

class MonitoringDlgTest : public testing::Test {
  protected:
    void SetUp() override {
        // Stands in for the file dialog. Each request is kept in fileRequests for checking, and
        // the path in nextPath is returned, so a test sets nextPath before it clicks Open File,
        // Save File or OK.
        SetMulFileDialogHook([this](const MulFileDialogRequest& r) {
            fileRequests.push_back(r);
            return nextPath;
        });
        // The clipboard outlives any dialog, as the Copy test shows, so without this reset a copy
        // in one test would enable Paste in the next.
        TheMultiDropClipboard() = MultiDropClipboard{};
    }
    // The hook captures this fixture, so it is cleared before the fixture is destroyed.
    void TearDown() override { SetMulFileDialogHook({}); }

    std::unique_ptr<MonitoringDlg> MakeDialog() {
        // The dialog works on the fixture's table and scratch folder, and its callback counts the
        // run requests that OK makes.
        return std::make_unique<MonitoringDlg>(
            table, dir.Path().string(), [this] { ++runRequests; }, nullptr);
    }

    Columns RowOf(const MonitoringDlg& d, int row) {
        Columns c;
        // Reads the shown text of every column, then blanks the number so that the result compares
        // equal to a Row(...) value.
        for (int i = 0; i < kMultiDropColumns; ++i)
            c << d.List()->topLevelItem(row)->text(i);
        c[0] = "";
        return c;
    }

    // Fills a row through the row dialog, as the user would: select, Edit, type, OK.
    void EditRow(MonitoringDlg& d, int row, const Columns& typed) {
        // Only the target row may be selected, so that Edit opens the row dialog for that row and
        // no other.
        d.List()->clearSelection();
        d.List()->topLevelItem(row)->setSelected(true);
        ModalScript script;
        // The handler runs on the row dialog once it opens, which happens inside the Edit click
        // below.
        script.On("EachMonitorSetDlg", [&typed](QWidget* w) {
            const char* names[] = {nullptr,      "Address",       "Title",
                                   "Contents-1", "Register No.1", "Dot Position-1",
                                   "Contents-2", "Register No.2", "Dot Position-2"};
            // Starts at 1 because the row number has no edit box.
            for (int i = 1; i < kMultiDropColumns; ++i) {
                auto* edit = w->findChild<QLineEdit*>(names[i]);
                // Clearing first keeps earlier contents from being joined to the new text.
                edit->clear();
                edit->insert(typed[i]);  // as typed: the validator and length apply
            }
            ModalScript::ClickLater(w, "OK");
        });
        Click(d, "Edit");
        // A row dialog that never opened shows up here, instead of only as an unchanged row later.
        EXPECT_TRUE(script.Finished());
    }

    void Click(MonitoringDlg& d, const char* button) {
        auto* b = d.findChild<QPushButton*>(button);
        // An ASSERT inside a helper ends only the helper, but the failure is still recorded for
        // the test.
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }

    void Select(MonitoringDlg& d, std::initializer_list<int> rows) {
        // Replaces the whole selection. The order given does not matter, because the copied rows
        // follow list order (see the Copy test).
        d.List()->clearSelection();
        for (int row : rows)
            d.List()->topLevelItem(row)->setSelected(true);
    }

    // Scratch folder for the .MUL files, removed with the fixture.
    ScratchDir dir;
    MessageRecorder recorder;
    // The table the dialog saves into and reads at OK; the tests inspect it directly.
    MultiDropTable table;
    QString nextPath;
    std::vector<MulFileDialogRequest> fileRequests;
    int runRequests = 0;
};

TEST_F(MonitoringDlgTest, OpensWithThirtyEmptyNumberedRowsAndItsNineColumns) {
    table.count = 2;  // the list does not show the table
    table.rows[0].address = "01";
    auto d = MakeDialog();
    EXPECT_EQ(d->objectName(), "MonitoringDlg");
    EXPECT_EQ(d->windowTitle(), "");
    QTreeWidget* list = d->List();
    ASSERT_EQ(list->topLevelItemCount(), 30);
    ASSERT_EQ(list->columnCount(), 9);
    const char* texts[] = {"No",    "Addr",      "Title", "Contents1", "Reg.1",
                           "Dpps1", "Contents2", "Reg.2", "Dpps2"};
    // Column widths in pixels. The centred columns are the numeric ones: Addr, Reg.1, Dpps1, Reg.2
    // and Dpps2.
    const int widths[] = {30, 40, 100, 70, 50, 50, 70, 50, 50};
    const bool centred[] = {false, true, false, false, true, true, false, true, true};
    for (int c = 0; c < 9; ++c) {
        EXPECT_EQ(list->headerItem()->text(c), texts[c]);
        EXPECT_EQ(list->header()->sectionSize(c), widths[c]) << c;
        const auto align = Qt::Alignment(list->topLevelItem(0)->textAlignment(c));
        EXPECT_EQ(bool(align & Qt::AlignHCenter), centred[c]) << c;
    }
    // Row numbers are padded to three characters: 1 gives "  1" and 30 gives " 30".
    EXPECT_EQ(list->topLevelItem(0)->text(0), "  1");
    EXPECT_EQ(list->topLevelItem(29)->text(0), " 30");
    EXPECT_EQ(RowOf(*d, 0), Row("", "", "", "", ""));
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    // Paste starts disabled because SetUp emptied the clipboard.
    EXPECT_FALSE(d->findChild<QPushButton*>("Paste")->isEnabled());
    for (const char* b :
         {"Edit", "Delete", "Delete All", "Copy", "Open File", "Save File", "OK", "Cancel"}) {
        ASSERT_NE(d->findChild<QPushButton*>(b), nullptr) << b;
        EXPECT_EQ(d->findChild<QPushButton*>(b)->text(), b);
    }
    EXPECT_FALSE(d->SetupModified());
    // -1 means that no row has been clicked with the mouse yet.
    EXPECT_EQ(d->LastClickedRow(), -1);
}

TEST_F(MonitoringDlgTest, TheRowDialogChecksEachEntryInOrderAndRewritesTheRow) {
    // The cases pin the accepted ranges: address 1 to 99, registers 1 to 699, dot positions 0 to
    // 3. Once accepted, the address is shown as two digits and each register as four ("7" becomes
    // "07", "12" becomes "0012").
    struct Case {
        const char* what;
        Columns typed;
        const char* message;  // "title|text", or empty when OK is accepted
        Columns stored;
    } cases[] = {
        {"address and register re-printed", Row("7", "Oven", "PV", "12", "1"), "",
         Row("07", "Oven", "PV", "0012", "1")},
        {"empty dot counts as 0", Row("99", "", "", "699", ""), "", Row("99", "", "", "0699", "0")},
        {"second register", Row("1", "T", "PV", "1", "3", "SV", "2", ""), "",
         Row("01", "T", "PV", "0001", "3", "SV", "0002", "0")},
        {"empty register 2 clears its name and dot", Row("5", "T", "PV", "1", "0", "SV", "", "3"),
         "", Row("05", "T", "PV", "0001", "0", "", "", "")},
        {"empty address",
         Row("", "T", "PV", "1", "0"),
         "Address Set Error !|Illegal Address Set !",
         {}},
        {"address 0",
         Row("0", "T", "PV", "1", "0"),
         "Address Set Error !|Illegal Address Set !",
         {}},
        {"register 0",
         Row("1", "T", "PV", "0", "0"),
         "Data Set Error !|Illegal Register1 No. Set !",
         {}},
        {"register 700",
         Row("1", "T", "PV", "700", "0"),
         "Data Set Error !|Illegal Register1 No. Set !",
         {}},
        {"dot 4",
         Row("1", "T", "PV", "1", "4"),
         "Data Set Error !|Illegal Dot Position-1 Set !",
         {}},
        {"register 2 out of range",
         Row("1", "T", "PV", "1", "0", "SV", "700", "0"),
         "Data Set Error !|Illegal Register2 No. Set !",
         {}},
        {"dot 2 out of range",
         Row("1", "T", "PV", "1", "0", "SV", "5", "9"),
         "Data Set Error !|Illegal Dot Position-2 Set !",
         {}},
        {"the address is checked first",
         Row("", "T", "PV", "0", "9"),
         "Address Set Error !|Illegal Address Set !",
         {}},
    };
    // Each case gets a fresh dialog for row 3 with an empty row, so no earlier case's text or
    // message is left over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.Clear();
        EachMonitorSetDlg dialog(3, Row("", "", "", "", ""), nullptr);
        EXPECT_EQ(dialog.windowTitle(), "Set Monitoring Data (No. 3)");
        const char* names[] = {nullptr,      "Address",       "Title",
                               "Contents-1", "Register No.1", "Dot Position-1",
                               "Contents-2", "Register No.2", "Dot Position-2"};
        // Sets the texts directly, unlike EditRow, which types them.
        for (int i = 1; i < kMultiDropColumns; ++i)
            dialog.findChild<QLineEdit*>(names[i])->setText(c.typed[i]);
        // accept() runs the checks. On the first failing entry it shows one error box and leaves
        // the result short of Accepted.
        dialog.accept();
        // An empty message string marks a case that must be accepted.
        if (*c.message) {
            ASSERT_EQ(recorder.Boxes().size(), 1u);
            EXPECT_EQ(recorder.Summary()[0].toStdString(), c.message);
            EXPECT_EQ(recorder.Boxes()[0].icon, MsgIcon::Error);
            EXPECT_NE(dialog.result(), QDialog::Accepted);
        } else {
            EXPECT_TRUE(recorder.Boxes().empty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            Columns got = dialog.Columns();
            // Blanks the row number before comparing, as RowOf does.
            got[0] = "";
            EXPECT_EQ(got.join('|').toStdString(), c.stored.join('|').toStdString());
        }
    }

    // The digit-only edits take no letters, and the lengths are limited.
    EachMonitorSetDlg dialog(1, Row("", "", "", "", ""), nullptr);
    // Typing "a1b23" leaves "12": the letters are refused and the two-character limit drops the
    // '3'.
    auto* address = dialog.findChild<QLineEdit*>("Address");
    QTest::keyClicks(address, "a1b23");
    EXPECT_EQ(address->text(), "12");
    auto* title = dialog.findChild<QLineEdit*>("Title");
    // Nineteen letters typed, and only the first fifteen are kept.
    QTest::keyClicks(title, "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(title->text(), "ABCDEFGHIJKLMNO");
}

TEST_F(MonitoringDlgTest, RowsTwoFiveAndNineSaveAsOneTwoThreeAndReopenThere) {
    auto d = MakeDialog();
    // Rows 2, 5 and 9 are filled, with empty rows between them. The save packs them into table
    // rows 0 to 2, in list order.
    EditRow(*d, 1, Row("2", "Second", "PV", "1", "1", "SV", "2", "0"));
    EditRow(*d, 4, Row("5", "온도계", "PV", "1", "2"));  // register 2 left empty
    EditRow(*d, 8, Row("9", "Ninth", "OUT", "3", "1"));
    EXPECT_TRUE(d->SetupModified());

    nextPath = QString::fromStdString(dir.File("LINE.MUL"));
    Click(*d, "Save File");
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_TRUE(fileRequests[0].save);
    EXPECT_EQ(fileRequests[0].title, "Save MultiDrop Data File");
    EXPECT_EQ(fileRequests[0].filter, "Register File (*.MUL)");
    EXPECT_EQ(fileRequests[0].defaultSuffix, "MUL");
    EXPECT_TRUE(d->SetupModified());  // Save File leaves it as it is

    // 168 bytes is three rows of 56 bytes each; a single row gives 56 in the OK test.
    const auto bytes = ReadFileBytes(dir.File("LINE.MUL"));
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->size(), 168u);
    ASSERT_EQ(table.count, 3);
    EXPECT_EQ(table.rows[0].address, "02");
    EXPECT_EQ(table.rows[1].address, "05");
    // Register 2 was left empty in row 5, so the table marks that row as having no second
    // register.
    EXPECT_EQ(table.rows[1].hasRegister2, 0);
    EXPECT_EQ(table.rows[2].address, "09");
    // The file holds exactly the table's image and nothing else.
    EXPECT_EQ(MultiDropFileImage(table), *bytes);

    // A fresh dialog over an emptied table: Open File shows the three rows in rows 1 to 3.
    table = MultiDropTable{};
    // The table was emptied just before, so everything this dialog shows must come from the file
    // that Open File reads.
    auto again = MakeDialog();
    Click(*again, "Open File");
    EXPECT_EQ(fileRequests.back().title, "Open MultiDrop Data File");
    EXPECT_FALSE(fileRequests.back().save);
    EXPECT_EQ(RowOf(*again, 0), Row("02", "Second", "PV", "0001", "1", "SV", "0002", "0"));
    EXPECT_EQ(RowOf(*again, 1), Row("05", "온도계", "PV", "0001", "2"));
    EXPECT_EQ(RowOf(*again, 2), Row("09", "Ninth", "OUT", "0003", "1"));
    for (int row = 3; row < 30; ++row)
        EXPECT_EQ(RowOf(*again, row), Row("", "", "", "", "")) << row;
    // Loading a file does not count as a change.
    EXPECT_FALSE(again->SetupModified());

    // Saving what was opened writes the same bytes.
    nextPath = QString::fromStdString(dir.File("COPY.MUL"));
    // Saving the opened rows writes a byte-for-byte copy of the original file.
    Click(*again, "Save File");
    EXPECT_EQ(ReadFileBytes(dir.File("COPY.MUL")), *bytes);

    // Opening twice keeps 30 rows.
    nextPath = QString::fromStdString(dir.File("LINE.MUL"));
    // A second open replaces the rows rather than adding 30 more.
    Click(*again, "Open File");
    EXPECT_EQ(again->List()->topLevelItemCount(), 30);
}

TEST_F(MonitoringDlgTest, OpenFileTakesWholeRowsAndIgnoresAFileItCannotRead) {
    Bytes image(100, 0);  // one row and 44 bytes of a second
    // The image's fields sit at offsets 0 (address), 3 (title) and 19 (register 1). The second row
    // starts at byte 56 and is cut short, so it is dropped and the count stays 1.
    std::memcpy(image.data(), "03", 2);
    std::memcpy(image.data() + 3, "Tail", 4);
    std::memcpy(image.data() + 19, "0001", 4);
    std::memcpy(image.data() + 56, "04", 2);
    ASSERT_TRUE(WriteFileAtomically(dir.File("SHORT.MUL"), image));

    auto d = MakeDialog();
    nextPath = QString::fromStdString(dir.File("SHORT.MUL"));
    Click(*d, "Open File");
    EXPECT_EQ(table.count, 1);
    // Contents 1 is empty and the zero bytes in the dot field are shown as "0".
    EXPECT_EQ(RowOf(*d, 0), Row("03", "Tail", "", "0001", "0"));
    EXPECT_EQ(RowOf(*d, 1), Row("", "", "", "", ""));

    EditRow(*d, 5, Row("6", "T", "PV", "1", "0"));
    // A path with no file behind it: the open is ignored without a message box, and the edited row
    // 6 and the modified flag are kept.
    nextPath = QString::fromStdString(dir.File("missing.MUL"));
    Click(*d, "Open File");
    EXPECT_TRUE(recorder.Boxes().empty());
    EXPECT_EQ(table.count, 1);
    EXPECT_EQ(RowOf(*d, 5), Row("06", "T", "PV", "0001", "0"));
    EXPECT_TRUE(d->SetupModified());
}

TEST_F(MonitoringDlgTest, CopyOfRowsThreeAndFourPastedOnRowTwentyNineFillsTheLastTwoRows) {
    auto d = MakeDialog();
    EditRow(*d, 2, Row("3", "Three", "PV", "1", "1", "SV", "2", "2"));
    EditRow(*d, 3, Row("4", "Four", "PV", "5", "0"));
    EditRow(*d, 28, Row("29", "Old", "X", "9", "0"));

    // The selection is given in reverse, yet the rows are copied in list order: "Three" and then
    // "Four".
    Select(*d, {3, 2});
    Click(*d, "Copy");
    EXPECT_TRUE(d->findChild<QPushButton*>("Paste")->isEnabled());
    EXPECT_EQ(TheMultiDropClipboard().count, 2);

    Select(*d, {28});
    // Pasting at row 29 (index 28) writes the two copied rows into indexes 28 and 29.
    Click(*d, "Paste");
    EXPECT_EQ(RowOf(*d, 28), Row("03", "Three", "PV", "0001", "1", "SV", "0002", "2"));
    EXPECT_EQ(RowOf(*d, 29), Row("04", "Four", "PV", "0005", "0"));
    EXPECT_EQ(RowOf(*d, 2), RowOf(*d, 28));  // the source stays

    // Pasting on row 30 writes only what fits.
    Select(*d, {29});
    // Pasting two rows on the last row writes only the first of them; the second has no row to go
    // to.
    Click(*d, "Paste");
    EXPECT_EQ(RowOf(*d, 29), Row("03", "Three", "PV", "0001", "1", "SV", "0002", "2"));

    // Copy with nothing selected disables Paste; the clipboard outlives the dialog.
    d->List()->clearSelection();
    // Copying with nothing selected disables Paste.
    Click(*d, "Copy");
    EXPECT_FALSE(d->findChild<QPushButton*>("Paste")->isEnabled());
    Select(*d, {2});
    Click(*d, "Copy");
    // Destroying the dialog leaves the one-row clipboard in place.
    d.reset();
    auto next = MakeDialog();
    // A new dialog starts with Paste disabled even though the clipboard still holds a row.
    EXPECT_FALSE(next->findChild<QPushButton*>("Paste")->isEnabled());
    EXPECT_EQ(TheMultiDropClipboard().count, 1);
    EXPECT_EQ(TheMultiDropClipboard().rows[0].title, "Three");
}

TEST_F(MonitoringDlgTest, DeleteEmptiesTheClickedRowOnceAndDeleteAllEmptiesEveryRow) {
    auto d = MakeDialog();
    EditRow(*d, 0, Row("1", "A", "PV", "1", "0"));
    EditRow(*d, 1, Row("2", "B", "PV", "1", "0"));
    d->show();
    QTreeWidget* list = d->List();
    list->clearSelection();
    // Delete acts on the row clicked with the mouse, not on the selection. The dialog is shown so
    // that the row has a real rectangle to click on.
    const QRect rect = list->visualItemRect(list->topLevelItem(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(d->LastClickedRow(), 1);
    Click(*d, "Delete");
    EXPECT_EQ(RowOf(*d, 1), Row("", "", "", "", ""));
    EXPECT_EQ(list->topLevelItem(1)->text(0), "  2");
    // Delete resets the clicked row, so a second Delete has no target.
    EXPECT_EQ(d->LastClickedRow(), -1);
    Click(*d, "Delete");  // no row counts as clicked: nothing happens
    EXPECT_EQ(RowOf(*d, 0), Row("01", "A", "PV", "0001", "0"));

    // Delete All asks no question and keeps all 30 rows, each with its number.
    Click(*d, "Delete All");
    EXPECT_EQ(RowOf(*d, 0), Row("", "", "", "", ""));
    EXPECT_EQ(list->topLevelItemCount(), 30);
    EXPECT_TRUE(recorder.Boxes().empty());  // no question is asked
}

TEST_F(MonitoringDlgTest, OkSavesAChangedListAsksAndRequestsTheRun) {
    // Changed list: the save dialog first, then the question; Yes requests the run.
    auto d = MakeDialog();
    // Editing a row marks the list as changed, so OK must save it first.
    EditRow(*d, 0, Row("1", "A", "PV", "1", "0"));
    nextPath = QString::fromStdString(dir.File("RUN.MUL"));
    Click(*d, "OK");
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_TRUE(fileRequests[0].save);
    // One row saved gives one 56-byte record.
    EXPECT_EQ(ReadFileBytes(dir.File("RUN.MUL"))->size(), 56u);
    ASSERT_EQ(recorder.Boxes().size(), 1u);
    EXPECT_EQ(recorder.Summary()[0].toStdString(),
              "Run Multidrop Monitoring ?|Are You Sure to Run Multidrop Monitoring ?");
    EXPECT_EQ(recorder.Boxes()[0].icon, MsgIcon::Question);
    EXPECT_EQ(runRequests, 1);
    EXPECT_EQ(d->result(), QDialog::Accepted);

    // Unchanged: no save dialog; the table of the last save is offered; No runs nothing.
    recorder.Clear();
    // The run question is answered No this time, so the run count stays at 1.
    recorder.QueueAnswer(ui::Answer::No);
    // Opens over the table the first dialog saved, with no edits, so OK shows no save dialog.
    auto second = MakeDialog();
    Click(*second, "OK");
    EXPECT_EQ(fileRequests.size(), 1u);
    EXPECT_EQ(recorder.Boxes().size(), 1u);
    EXPECT_EQ(runRequests, 1);

    // An empty table: the dialog closes without asking.
    recorder.Clear();
    // With an empty table, OK closes the dialog and asks nothing.
    table = MultiDropTable{};
    auto third = MakeDialog();
    Click(*third, "OK");
    EXPECT_TRUE(recorder.Boxes().empty());
    EXPECT_EQ(third->result(), QDialog::Accepted);

    // A file that cannot be written.
    auto fourth = MakeDialog();
    EditRow(*fourth, 0, Row("1", "A", "PV", "1", "0"));
    // The folder does not exist, so the save fails.
    nextPath = QString::fromStdString(dir.File("no-folder/X.MUL"));
    // Ok answers the save-failure box and No answers the run question that still follows.
    recorder.QueueAnswer(ui::Answer::Ok);
    recorder.QueueAnswer(ui::Answer::No);
    Click(*fourth, "OK");
    ASSERT_EQ(recorder.Boxes().size(), 2u);
    EXPECT_EQ(recorder.Summary()[0].toStdString(), "File Save Failure!|Could Not Save On File !");
    EXPECT_EQ(recorder.Boxes()[0].icon, MsgIcon::Error);
}

// Saves images of the setup list and of the row dialog. The third row uses a Korean title and a
// second register.
TEST_F(MonitoringDlgTest, Screenshots) {
    auto d = MakeDialog();
    EditRow(*d, 0, Row("1", "Furnace 1", "PV", "1", "1", "SV", "2", "1"));
    EditRow(*d, 1, Row("2", "Furnace 2", "PV", "1", "1"));
    EditRow(*d, 2, Row("3", "건조로", "TEMP", "1", "0", "OUT", "3", "1"));
    Select(*d, {1});
    d->show();
    SaveShot(d.get(), "multidrop_setup");
    EachMonitorSetDlg row(3, RowOf(*d, 2), nullptr);
    row.show();
    SaveShot(&row, "multidrop_row");
}

}  // namespace
