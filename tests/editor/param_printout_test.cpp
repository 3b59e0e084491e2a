// "Print Parameter": the printed texts, and whole printouts to PDF read back with pdftotext.
#include "editor/param_printout.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <filesystem>
#include <map>

#include "catalogue/models.h"
#include "catalogue/rules.h"
#include "editor/print_texts.h"
#include "editor/wizard.h"
#include "modal_script.h"
#include "sio/memory_serial.h"
#include "support/message_recorder.h"
#include "support/scratch_dir.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

ParamEntry Entry(int value, int low = 0, int high = 0, int decimals = 0) {
    ParamEntry e;
    e.value = value;
    e.low = low;
    e.high = high;
    e.decimals = decimals;
    e.active = 1;
    e.present = 1;
    return e;
}

// Each case pairs a parameter index with a stored entry and gives the expected value text and
// range text. List-valued parameters print their name list as the range and leave low, high and
// decimals at zero. Numeric ones take the range from low and high, scaled by decimals, so 1234
// with three decimals reads 1.234.
TEST(PrintTexts, ValueAndRangeTexts) {
    const struct {
        int index;
        ParamEntry entry;
        const char* value;
        const char* range;
    } cases[] = {
        {kUNIT, Entry(1), "℉", "℃, ℉"},
        {kBOUT, Entry(2), "DOWN", "OFF, UP, DOWN"},
        {kOACT, Entry(1), "Direct", "Reverse, Direction"},
        {kRET, Entry(1), "SP", "PV, SV, MV, SPS"},
        {kATM, Entry(0), "STD", "STD, LOW"},
        {kTMU, Entry(1), "mm.ss", "hh.mm, mm.ss"},
        {kSTC, Entry(2), "PV", "SSV, SV, PV"},
        {kJC, Entry(3), "HOLD", "RESET, REPEAT, LOCAL, HOLD"},
        // A damaged value outside its list prints as a number.
        {kJC, Entry(9), "9", "RESET, REPEAT, LOCAL, HOLD"},
        {kBOUT, Entry(-1), "-1", "OFF, UP, DOWN"},
        {kZONE, Entry(0), "ON", "ON, OFF"},
        {kZONE, Entry(3), "OFF", "ON, OFF"},
        {kFUZY, Entry(1), "OFF", "ON, OFF"},
        // Segment times TM1 ... TMA, in minutes with two decimals whatever the decimals field.
        {kTM1 + 4, Entry(-1, -1, 5999), "OFF", "OFF, 0.00 ~ 59.99"},
        {kTM1 + 4, Entry(130, -1, 5999, 0), "1.30", "OFF, 0.00 ~ 59.99"},
        {kTMA, Entry(0, -1, 9959), "0.00", "OFF, 0.00 ~ 99.59"},
        // TSV1 sits among the times but is a set value.
        {kTSV1, Entry(-55, -1999, 9999, 1), "-5.5", "-199.9 ~ 999.9"},
        {kFILT, Entry(12, 0, 120), "12", "0 ~ 120"},
        {kSV1, Entry(1234, 0, 5000, 3), "1.234", "0.000 ~ 5.000"},
        {kHYS, Entry(5, 0, 1000, 2), "0.05", "0.00 ~ 10.00"},
    };
    // SCOPED_TRACE puts the parameter index into each failure message, because several cases share
    // an index such as kJC or kZONE.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(PrintValueText(c.index, c.entry), c.value);
        EXPECT_EQ(PrintRangeText(c.index, c.entry), c.range);
    }
    // The second argument is a zero-based page index, so 0 prints Page #1 and 2 prints Page #3.
    // The first argument selects the model name shown.
    EXPECT_EQ(PrintFooter(1, 0), "- Model : RE9, Page #1 -");
    EXPECT_EQ(PrintFooter(10, 2), "- Model : VSI, Page #3 -");
}

TEST(PrintTexts, PageMetrics) {
    // charsPerLine is 4800 / 40 = 120, and the 40 entries fit on one page of 56 lines.
    PrintPageMetrics m = ComputePrintPageMetrics(4800, 6600, 40, 100, 40);
    EXPECT_EQ(m.linesPerPage, 56);  // (6600 - 10 x 100) / 100
    EXPECT_EQ(m.pages, 1);
    EXPECT_EQ(m.charsPerLine, 120);
    // (4000 - 10 x 100) / 100 = 30 lines per page, so 61 entries need three pages, the last
    // holding one.
    m = ComputePrintPageMetrics(4800, 4000, 40, 100, 61);
    EXPECT_EQ(m.linesPerPage, 30);
    EXPECT_EQ(m.pages, 3);
    // A page with no room beside the headings still prints one line per page.
    m = ComputePrintPageMetrics(300, 500, 40, 100, 3);
    EXPECT_EQ(m.linesPerPage, 1);
    EXPECT_EQ(m.pages, 3);
}

// ---- Printouts -------------------------------------------------------------------------------

// The text of each page of a PDF, one string per page (empty without pdftotext).
std::vector<QString> PdfPages(const QString& pdf) {
    std::vector<QString> pages;
    // Keep a copy under $TK_SHOTS for looking at the pages.
    if (const char* shots = std::getenv("TK_SHOTS"); shots != nullptr && *shots != '\0') {
        // The copy keeps the PDF's file name inside the folder named by TK_SHOTS.
        const QString copy = QString(shots) + "/" + QFileInfo(pdf).fileName();
        // QFile::copy does not overwrite an existing file, so an earlier copy is removed first.
        QFile::remove(copy);
        QFile::copy(pdf, copy);
    }
    // Without pdftotext the result is empty; the tests that read pages skip early through
    // REQUIRE_PDFTOTEXT.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        return pages;
    QProcess p;
    // -layout keeps each printed row on one text line so Lines can split it into columns; "-"
    // sends the text to standard output.
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(30000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext ends each page with a form feed, so splitting on it gives one piece per page;
    // blank pieces, such as the one after the last form feed, are dropped.
    for (const QString& page : text.split('\f'))
        if (!page.trimmed().isEmpty())
            pages.push_back(page);
    return pages;
}

// The words of each non-empty line of a page.
std::vector<QStringList> Lines(const QString& page) {
    std::vector<QStringList> lines;
    for (const QString& line : page.split('\n')) {
        // simplified() collapses runs of layout spaces, so the words come out the same however
        // wide the columns were printed.
        const QStringList words = line.simplified().split(' ', Qt::SkipEmptyParts);
        if (!words.isEmpty())
            lines.push_back(words);
    }
    return lines;
}

// The first word of every parameter line of a page (headings and footer left out).
QStringList Mnemonics(const QString& page) {
    QStringList names;
    // Lines starting with "-" are the footer, and lines starting with the heading word are the
    // column headings; neither names a parameter.
    for (const QStringList& words : Lines(page))
        if (words[0] != "-" && words[0] != QString::fromUtf8("파라메타명"))
            names.push_back(words[0]);
    return names;
}

// Returns the first footer line with its words joined by single spaces, or an empty string when
// the page has none.
QString FooterOf(const QString& page) {
    for (const QStringList& words : Lines(page))
        if (words[0] == "-")
            return words.join(' ');
    return {};
}

class PrintoutTest : public testing::Test {
  protected:
    // The application state runs over an in-memory serial library, so no real port is needed.
    PrintoutTest() : state(std::make_unique<sio::MemorySerialLibrary>()) {
        // The printout is registered before any test calls PrintParameters.
        RegisterParameterPrintout();
        // The forty-parameter test checks the document name against this caption.
        owner.setWindowTitle("Torvik Electronic Co., Ltd.");
        owner.show();
    }
    // The hooks are cleared because choosePrinter captures this fixture and local paths, which a
    // later test must not reach.
    ~PrintoutTest() override { SetParameterPrintHooks({}); }

    void NewSet(int series, int model) {
        ChooseSeries(state.params, series);
        // ASSERT_TRUE inside a helper returns only from NewSet, not from the calling test.
        ASSERT_TRUE(ChooseModel(state.params, model));
    }
    // Leaves the first `count` present parameters active and the rest inactive.
    QStringList KeepActive(int count) {
        // Walks the store in index order and marks an entry active only while it is present and
        // fewer than `count` names have been taken. It returns the trimmed mnemonics in that
        // order, which is the order the printed lines are checked against. A count of 0 leaves
        // every entry inactive.
        const ParamDescriptorTable& table = *DescriptorTableFor(state.params.ModelWord);
        QStringList names;
        for (int i = 0; i < kParamCount; ++i) {
            ParamEntry& e = state.params.store[i];
            e.active = e.present && names.size() < count;
            if (e.active)
                names.push_back(QString::fromLatin1(table[i].Mnemonic()).trimmed());
        }
        return names;
    }
    // Prints to `pdf` with the given copies and collation.
    bool Print(const QString& pdf, int copies = 1, bool collate = true, int lines = 0) {
        ParameterPrintHooks hooks;
        hooks.linesPerPage = lines;
        // Captures pdf, copies and collate by value, and records the document name the printout
        // gave the printer before redirecting output to a PDF file; returning true lets printing
        // go on.
        hooks.choosePrinter = [=, this](QPrinter& printer) {
            docName = printer.docName();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setCopyCount(copies);
            printer.setCollateCopies(collate);
            return true;
        };
        SetParameterPrintHooks(hooks);
        // The result of PrintParameters is returned unchanged for the tests to check.
        return PrintParameters(state, &owner);
    }
    // Every output file lives in the scratch folder, so the folder holds only what the tests
    // write.
    QString Pdf(const char* name) const { return QString::fromStdString(dir.File(name)); }

    AppState state;
    QWidget owner;
    MessageRecorder recorder;
    ScratchDir dir{"tkprint"};
    QString docName;
};

// The macro expands to a bare if statement; GTEST_SKIP returns from the test when pdftotext is not
// on the path.
#define REQUIRE_PDFTOTEXT()                                    \
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) \
    GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the PDF"

TEST_F(PrintoutTest, FortyParametersAtThirtyLinesGiveTwoPagesWithNumberedFooters) {
    REQUIRE_PDFTOTEXT();
    NewSet(kSeriesDR, kModel9);
    // Model 9 of series DR must have at least 40 present parameters for the split below to hold.
    const QStringList names = KeepActive(40);
    ASSERT_EQ(names.size(), 40);
    const QString pdf = Pdf("forty.pdf");
    // At 30 lines per page the 40 entries split 30 + 10 over two pages.
    ASSERT_TRUE(Print(pdf, 1, true, 30));
    EXPECT_EQ(docName, "Tor") << "the document is named after the main window's caption";
    const std::vector<QString> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(Mnemonics(pages[0]), names.mid(0, 30));
    EXPECT_EQ(Mnemonics(pages[1]), names.mid(30));
    EXPECT_EQ(FooterOf(pages[0]), "- Model : RE9, Page #1 -");
    EXPECT_EQ(FooterOf(pages[1]), "- Model : RE9, Page #2 -");
    // The heading text is checked on the first page only.
    EXPECT_TRUE(pages[0].contains(QString::fromUtf8("조절기설정치")));
    // A successful printout raises no message box.
    EXPECT_TRUE(recorder.Boxes().empty());
}

// Two copies of a two-page printout: uncollated, each page is repeated (1, 1, 2, 2); collated, the
// whole document is repeated (1, 2, 1, 2).
TEST_F(PrintoutTest, CopiesRepeatPagesOrDocumentsByCollation) {
    REQUIRE_PDFTOTEXT();
    NewSet(kSeriesDR, kModel7);
    const QStringList names = KeepActive(40);
    const struct {
        bool collate;
        std::vector<int> order;  // page number printed on each sheet
    } cases[] = {{false, {1, 1, 2, 2}}, {true, {1, 2, 1, 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.collate);
        // Each collation mode writes its own file, so the second case cannot read the first one's
        // output.
        const QString pdf = Pdf(c.collate ? "collated.pdf" : "uncollated.pdf");
        ASSERT_TRUE(Print(pdf, 2, c.collate, 30));
        const std::vector<QString> pages = PdfPages(pdf);
        ASSERT_EQ(pages.size(), 4u);
        for (std::size_t s = 0; s < 4; ++s) {
            const int page = c.order[s];
            EXPECT_EQ(FooterOf(pages[s]), QString("- Model : RO7, Page #%1 -").arg(page));
            EXPECT_EQ(Mnemonics(pages[s]), page == 1 ? names.mid(0, 30) : names.mid(30));
        }
    }
}

TEST_F(PrintoutTest, ValueTextsAndModelNamesOnThePage) {
    REQUIRE_PDFTOTEXT();
    NewSet(kSeriesDR, kModel9);
    ParamSet& set = state.params;
    ASSERT_EQ(set.store[kTM1 + 4].present, 1);
    // A value of -1 prints as OFF for a segment time.
    set.store[kTM1 + 4].value = -1;  // TM3
    set.store[kTM1 + 4].active = 1;
    // 130 prints as 1.30 minutes, as in the text test above.
    set.store[kTM1].value = 130;
    set.store[kTM1].active = 1;
    set.store[kZONE].value = 0;
    set.store[kZONE].active = 1;
    set.store[kUNIT].value = 0;
    const QString pdf = Pdf("values.pdf");
    ASSERT_TRUE(Print(pdf));
    // Rows are keyed by their first word, so a later line with the same first word replaces an
    // earlier one.
    std::map<QString, QStringList> rows;
    for (const QString& page : PdfPages(pdf))
        for (const QStringList& words : Lines(page))
            rows[words[0]] = words;
    // QStringList::value returns an empty string for a missing row or column, so an absent line
    // fails the comparison instead of indexing out of range.
    EXPECT_EQ(rows["TM3"].value(1), "OFF");
    EXPECT_EQ(rows["TM1"].value(1), "1.30");
    // After the name come the value and then the range "ON, OFF", which splits into the words
    // "ON," and "OFF".
    EXPECT_EQ(rows["ZONE"].mid(1), (QStringList{"ON", "ON,", "OFF"}));
    EXPECT_EQ(rows["UNIT"].mid(1), (QStringList{QString::fromUtf8("℃"), QString::fromUtf8("℃,"),
                                                QString::fromUtf8("℉")}));

    const struct {
        int model;
        const char* file;
        const char* footer;
    } vs[] = {{kModelZI100, "zi100.pdf", "- Model : VSC, Page #1 -"},
              {kModelDE100, "de100.pdf", "- Model : VSI, Page #1 -"}};
    // Two models of series VS are checked by the model name in the footer of their last page.
    for (const auto& c : vs) {
        NewSet(kSeriesVS, c.model);
        const QString vsPdf = Pdf(c.file);
        ASSERT_TRUE(Print(vsPdf));
        const std::vector<QString> pages = PdfPages(vsPdf);
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(FooterOf(pages.back()), c.footer);
    }
}

// This test reads no PDF text, so it runs without pdftotext.
TEST_F(PrintoutTest, CancelInTheProgressBoxLeavesNoFileAndKeepsAnEarlierOne) {
    NewSet(kSeriesDR, kModel9);
    const QString fresh = Pdf("fresh.pdf");
    const QString earlier = Pdf("earlier.pdf");
    {
        // earlier.pdf is given known content so the test can check that a cancelled print leaves
        // it unchanged.
        QFile f(earlier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the earlier printout");
    }
    // The first pass prints to a path with no file; the second prints to the path that already
    // holds earlier.pdf.
    for (const QString& pdf : {fresh, earlier}) {
        SCOPED_TRACE(pdf.toStdString());
        ParameterPrintHooks hooks;
        hooks.linesPerPage = 2;  // many pages, so the run is still going when Cancel comes
        // Captures pdf by reference, which stays valid because PrintParameters finishes within the
        // same loop pass.
        hooks.choosePrinter = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            // The user presses Cancel in the progress box as soon as it shows.
            QTimer::singleShot(0, [] {
                // Clicks Cancel only on a visible top-level widget named PrintDlgBox.
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->objectName() == "PrintDlgBox" && w->isVisible())
                        w->findChild<QPushButton*>("Cancel")->click();
            });
            return true;
        };
        SetParameterPrintHooks(hooks);
        // A cancelled print reports failure.
        EXPECT_FALSE(PrintParameters(state, &owner));
    }
    EXPECT_FALSE(QFile::exists(fresh));
    QFile f(earlier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "the earlier printout");
    // Only earlier.pdf may remain, so a fresh file or any temporary file left behind makes the
    // count greater than one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1)
        << "no partial file is left in the folder";
}

TEST_F(PrintoutTest, NothingToPrintOrDialogCancelledIsNoFailure) {
    NewSet(kSeriesGM, kModel4);
    const QString pdf = Pdf("none.pdf");
    // With nothing active there is nothing to print, which still counts as success and writes no
    // file.
    KeepActive(0);
    EXPECT_TRUE(Print(pdf));
    EXPECT_FALSE(QFile::exists(pdf));
    KeepActive(10);
    // The braced hooks set a choosePrinter that returns false, as when the print dialog is
    // cancelled, and leave linesPerPage at 0.
    SetParameterPrintHooks({[](QPrinter&) { return false; }, 0});
    EXPECT_TRUE(PrintParameters(state, &owner));
    // Neither an empty set nor a cancelled dialog raises a message box.
    EXPECT_TRUE(recorder.Boxes().empty());
}

// From the function selection: a printer that refuses the document gives "Could Not Print !";
// a good printout gives no message.
TEST_F(PrintoutTest, PrintParameterButtonReportsAFailedPrint) {
    NewSet(kSeriesDR, kModel9);
    const struct {
        QString pdf;
        std::vector<QString> boxes;
    } cases[] = {
        {Pdf("no-such-folder/set.pdf"), {"Print Error !|Could Not Print !"}},
        {Pdf("set.pdf"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pdf.toStdString());
        // Messages are cleared for each case so the summary holds only that case's boxes.
        recorder.Clear();
        ParameterPrintHooks hooks;
        hooks.choosePrinter = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(c.pdf);
            return true;
        };
        SetParameterPrintHooks(hooks);
        ModalScript script;
        // When the function selection appears, the test checks that Print Parameter is enabled and
        // clicks it; the selection is then closed with Cancel.
        script
            .On("SelectParaGroup",
                [](QWidget* w) {
                    EXPECT_TRUE(w->findChild<QPushButton*>("PrintParameter")->isEnabled());
                    ModalScript::ClickLater(w, "PrintParameter");
                })
            .Click("SelectParaGroup", "Cancel");
        SettingWizard wizard(state, &owner);
        // The wizard starts at the function selection step, where the Print Parameter button
        // lives.
        wizard.Run(kStepSelectFunction);
        EXPECT_TRUE(script.Finished());
        EXPECT_EQ(recorder.Summary(), c.boxes);
        if (recorder.Boxes().size() == 1) {
            EXPECT_EQ(recorder.Boxes()[0].icon, MsgIcon::Error);
        }
    }
    // Only the second case, printed into the existing scratch folder, produces a file.
    EXPECT_TRUE(QFile::exists(Pdf("set.pdf")));
}

}  // namespace
