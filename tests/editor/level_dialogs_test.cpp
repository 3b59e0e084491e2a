// The level dialogs driven as a user would, offscreen: entries typed into the fields, choices
// made in the combos and the selection dialogs, and OK answered with Yes, No or Cancel.
#include "editor/level_dialogs.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "catalogue/models.h"
#include "catalogue/rules.h"
#include "editor/wizard.h"
#include "modal_script.h"
#include "sio/memory_serial.h"
#include "support/message_recorder.h"

namespace {

// Summary entry of the confirmation box, in the recorder's "title|text" form, expected each time
// OK is pressed while the dialog holds changes.
const QString kChangeQuestion =
    "Parameter Change|Some Parameters Will be Changed !\n\nAre You Sure to Change Parameters?";

// Linear search of the DR table by mnemonic, returning -1 for an unknown name. The first test
// asserts on that -1 before indexing the buffer, and its sets are all DR models, so table indices
// match buffer indices there.
int IndexOf(std::string_view mnemonic) {
    for (int i = 0; i < kParamCount; ++i)
        if (DrParamTable[i].Mnemonic() == mnemonic)
            return i;
    return -1;
}

// Expected summary of a rejection box: the title "Data Set Error !" joined to the message by '|'.
QString Error(const char* text) {
    return QString("Data Set Error !|") + text;
}

// A fresh set of a model, optionally with an option fit and an input type.
ParamSet NewSet(int series, int model, int code = -1, int word = 0, int inputType = 1) {
    // A default-constructed set only becomes usable once a series and then a model are chosen, in
    // that order.
    ParamSet set;
    ChooseSeries(set, series);
    // EXPECT rather than ASSERT, so a failed model choice is reported and the set is still
    // returned.
    EXPECT_TRUE(ChooseModel(set, model));
    // A negative code means the model's default fit is kept and `word` is ignored.
    if (code >= 0)
        ChangeOptions(set, code, word);
    // Input type 1 is left as the model set it. Any other type is written directly, so the rules
    // are applied again to bring availability, ranges and decimals in line with the new input.
    if (inputType != 1) {
        set.InputType = inputType;
        ApplyParamRules(set);
    }
    return set;
}

// Each test edits the fixture's `set` through a `LevelDialog`. The owner window is shown first so
// that every dialog has a visible parent.
class LevelDialogTest : public testing::Test {
  protected:
    LevelDialogTest() {
        owner.resize(400, 300);
        owner.show();
    }

    void Open(LevelGroupId level) {
        // The dialog works on the fixture's `set` itself: `Enter` changes `set.buffer` and OK
        // changes `set.store`. Replacing the pointer destroys the previous dialog, so reassigning
        // `set` and calling `Open` again gives a fresh dialog on the new set.
        dialog = std::make_unique<LevelDialog>(set, level, &owner);
        // Shown so that `PressOk` can tell a closed dialog from an open one by its visibility.
        dialog->show();
    }

    QLineEdit* Edit(const char* name) {
        // Fields are found by object name, which is the parameter's mnemonic (the accessibility
        // test checks this). A failure is reported with the name, and null is returned to the
        // caller.
        auto* e = dialog->findChild<QLineEdit*>(name);
        EXPECT_NE(e, nullptr) << name;
        return e;
    }
    QComboBox* Combo(const char* name) {
        auto* c = dialog->findChild<QComboBox*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QPushButton* Button(const char* name) {
        auto* b = dialog->findChild<QPushButton*>(name);
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    // Types `text` into a field and leaves it.
    void Enter(const char* name, const QString& text) {
        QLineEdit* e = Edit(name);
        // `setText` does not emit `editingFinished`. The signal is emitted by hand so the dialog
        // checks the entry just as it does when focus leaves the field.
        e->setText(text);
        emit e->editingFinished();
    }
    // Returns the text as the dialog reformats it after checking, for example "-5.0" for -50 or "
    // 1.30" for 90.
    QString Shown(const char* name) { return Edit(name)->text(); }
    // OK pressed: returns whether the dialog closed.
    bool PressOk() {
        // `click()` runs the whole OK handler synchronously, including the confirmation box. The
        // recorder answers that box with the answer queued, if any.
        Button("OK")->click();
        // Closing only hides the dialog; the object lives on until the next `Open` or the end of
        // the fixture.
        return !dialog->isVisible();
    }

    // Holds `buffer`, the values being edited, and `store`, the values written on OK. The tests
    // compare both.
    ParamSet set;
    QWidget owner;
    // Captures every message box the dialogs raise and answers questions from its queue, so no box
    // ever blocks.
    MessageRecorder recorder;
    // Declared last, so it is destroyed first, before the `owner` widget it is parented to and the
    // `set` it edits.
    std::unique_ptr<LevelDialog> dialog;
};

// Each entry is checked as it is made: a rejection shows its message and the previous value
// again, an accepted entry lands in the edit buffer (never yet in the store).
TEST_F(LevelDialogTest, EntriesAreCheckedWithTheControllersLimits) {
    // Values are scaled integers in the field's decimals. "-5.0" becomes -50, "50.0" becomes 500,
    // and "12.345" keeps only one decimal, giving 123 and "12.3". Times are stored in minutes:
    // "99.59" is 99*60+59 = 5999 and "1.30" is 90. Each rejected case expects the value the field
    // held before.
    const struct {
        LevelGroupId level;
        const char* field;
        const char* text;
        const char* message;  // nullptr: accepted
        std::int32_t value;   // buffer value afterwards
        const char* shown;    // field text afterwards
    } cases[] = {
        {kLevel3, "FILT", "abc", "Illegal Data Set !", 0, "0"},
        {kLevel3, "FILT", "", "Illegal Data Set !", 0, "0"},
        {kLevel3, "FILT", "121", "Out of Range !", 0, "0"},
        {kLevel3, "FILT", "120", nullptr, 120, "120"},
        {kLevel3, "CT", "0", "Out of Range !", 30, "30"},
        {kLevel3, "PO", "-5.0", nullptr, -50, "-5.0"},
        {kLevel3, "BIAS", "-1570", nullptr, -1570, "-1570"},
        // ARW: 0 means automatic although the low limit is 50.0.
        {kLevel2_2, "ARW", "0", nullptr, 0, "0.0"},
        {kLevel2_2, "ARW", "49.9", "Out of Range !", 0, "0.0"},
        {kLevel2_2, "ARW", "50.0", nullptr, 500, "50.0"},
        {kLevel2_2, "1.P", "12.345", nullptr, 123, "12.3"},
        {kLevel2_1, "AL-1", "1371", "Out of Range !", 1370, "1370"},
        {kLevel1_1, "SV1", "1370", nullptr, 1370, "1370"},
        // Times: hh.mm with minutes below 60, any negative number switches the segment off.
        {kLevel1_2, "TM1", "99.59", nullptr, 5999, "99.59"},
        {kLevel1_2, "TM1", "1.60", "Illegal Time Data Set !", -1, "-1"},
        {kLevel1_2, "TM1", "100.00", "Illegal Time Data Set !", -1, "-1"},
        {kLevel1_2, "TM1", "-5", nullptr, -1, "-1"},
        {kLevel1_2, "TM2", "1.30", nullptr, 90, " 1.30"},
        {kLevel1_2, "WTM", "x", "Illegal Data Set !", 0, " 0.00"},
    };
    // The set is rebuilt and the dialog reopened for every case, so no accepted value carries over
    // into the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- '" + c.text + "'");
        set = NewSet(kSeriesDR, kModel9);
        // Snapshot of the committed values, to show that checking an entry never writes through to
        // the store.
        const ParamStore before = set.store;
        // Cleared per case, so each summary holds only the boxes of this entry.
        recorder.Clear();
        Open(c.level);
        Enter(c.field, c.text);
        if (c.message)
            EXPECT_EQ(recorder.Summary(), std::vector<QString>{Error(c.message)});
        else
            EXPECT_TRUE(recorder.Boxes().empty());
        // The buffer is indexed by the parameter's position in the table, which is looked up from
        // the field's name.
        const int index = IndexOf(c.field);
        ASSERT_GE(index, 0);
        EXPECT_EQ(set.buffer[index].value, c.value);
        EXPECT_EQ(Shown(c.field), c.shown);
        EXPECT_TRUE(dialog->Dirty()) << "a rejected entry marks the dialog as well";
        EXPECT_TRUE(set.store == before) << "nothing reaches the store before OK";
    }
}

// The keyboard path: typing and Tab to the next field takes the entry.
TEST_F(LevelDialogTest, LeavingAFieldWithTabTakesTheEntry) {
    set = NewSet(kSeriesDR, kModel9);
    Open(kLevel3);
    // Key events move focus only inside an active window, so the test waits for activation before
    // typing.
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    QLineEdit* filt = Edit("FILT");
    filt->setFocus();
    // Selecting all makes the typed keys replace the shown "0" rather than insert into it.
    filt->selectAll();
    QTest::keyClicks(filt, "abc");
    QTest::keyClick(filt, Qt::Key_Tab);
    // Tab moves focus on, which is what makes the field emit `editingFinished`.
    EXPECT_FALSE(filt->hasFocus());
    EXPECT_EQ(recorder.Summary(), std::vector<QString>{Error("Illegal Data Set !")});
    // The rejected "abc" is replaced by the previous value.
    EXPECT_EQ(filt->text(), "0");
    filt->setFocus();
    filt->selectAll();
    // "15" lies within FILT's limits (0 to 120 in the first test), so it is accepted without a
    // box.
    QTest::keyClicks(filt, "15");
    QTest::keyClick(filt, Qt::Key_Tab);
    EXPECT_EQ(set.buffer[kFILT].value, 15);
    // Still only the single box from "abc"; the accepted entry added none.
    EXPECT_EQ(recorder.Boxes().size(), 1u);
}

TEST_F(LevelDialogTest, RangeEntriesKeepHighAboveLowAndRescaleALinearInput) {
    set = NewSet(kSeriesDR, kModel9);
    Open(kLevel3);
    // Retyping the value in force does nothing at all.
    Enter("FR-H", "1370");
    EXPECT_TRUE(recorder.Boxes().empty());
    EXPECT_FALSE(dialog->Dirty());
    // FR-L holds -200 at this point. FR-H "-200" is not greater than it and FR-L "1370" is not
    // less than FR-H's 1370, so both entries are refused, each with its own message.
    Enter("FR-H", "-200");
    Enter("FR-L", "1370");
    EXPECT_EQ(recorder.Summary(), (std::vector<QString>{Error("FR-H is must greater than FR-L !"),
                                                        Error("FR-L is must less than FR-H !")}));
    // The refused high is replaced by the value in force.
    EXPECT_EQ(Shown("FR-H"), "1370");
    // An accepted high narrows the pending range, and the bias follows it.
    recorder.Clear();
    // An accepted high goes only to the pending range and the buffer. The store keeps 1370 until
    // OK.
    Enter("FR-H", "800");
    EXPECT_TRUE(recorder.Boxes().empty());
    EXPECT_EQ(set.PendingRange.high, 800);
    EXPECT_EQ(set.buffer[kBIAS].low, -1000);
    EXPECT_EQ(set.store[kFRH].value, 1370);

    // 1.000 ... 5.000 V: the scaling starts over at 100.0 / 0.0 when the electrical range
    // changes, and SL-H / SL-L set the pending range.
    set = NewSet(kSeriesDR, kModel9, -1, 0, 30);
    Open(kLevel3);
    EXPECT_FALSE(Combo("UNIT")->isEnabled());
    EXPECT_EQ(Combo("UNIT")->count(), 0) << "an inactive combo is left empty";
    EXPECT_EQ(Edit("FR-H")->text(), "5.000");
    // With one decimal, SL-H "50.0" sets the pending high to 500.
    Enter("SL-H", "50.0");
    EXPECT_EQ(set.PendingRange.high, 500);
    // SL-L "60.0" lies above SL-H's 50.0, so it is refused, with the same message as FR-L.
    Enter("SL-L", "60.0");
    EXPECT_EQ(recorder.Summary().back(), Error("FR-L is must less than FR-H !"));
    // Changing the electrical range resets the scaling: SL-H becomes 1000 and SL-L becomes 0,
    // shown as "100.0" and "0.0". FR-H "4.5" is stored as 4500.
    Enter("FR-H", "4.5");
    EXPECT_EQ(Shown("SL-H"), "100.0");
    EXPECT_EQ(Shown("SL-L"), "0.0");
    EXPECT_EQ(set.PendingRange.high, 1000);
    EXPECT_EQ(set.PendingRange.low, 0);
    EXPECT_EQ(set.buffer[kFRH].value, 4500);
}

TEST_F(LevelDialogTest, OutputLimitsAreOrderedForSingleOutputsOnly) {
    // The option fit (0x8000, 0x8031) gives OUT 4, as the ASSERT checks; the default fit gives OUT
    // 1.
    for (bool hc : {false, true}) {
        SCOPED_TRACE(hc ? "OUT 4" : "OUT 1");
        set = hc ? NewSet(kSeriesDR, kModel9, 0x8000, 0x8031) : NewSet(kSeriesDR, kModel9);
        ASSERT_EQ(set.store[kOUT].value, hc ? 4 : 1);
        recorder.Clear();
        Open(kLevel3);
        // OL-L "50.0" is accepted in both cases and becomes 500.
        Enter("OL-L", "50.0");
        Enter("OL-H", "40.0");
        // With OUT 4 the limits are not compared, so a high of 40.0 below the low of 50.0 is kept
        // as 400.
        if (hc) {
            EXPECT_TRUE(recorder.Boxes().empty());
            EXPECT_EQ(set.buffer[kOLH].value, 400);
        } else {
            EXPECT_EQ(recorder.Summary(),
                      std::vector<QString>{Error("OL-H is must greater than OL-L !")});
            // With OUT 1 the refused high leaves the buffer at its earlier 1000 (100.0).
            EXPECT_EQ(set.buffer[kOLH].value, 1000);
            // 60.0 is accepted above the low of 50.0. The following low of 70.0 is then refused,
            // so OL-L stays at 500.
            Enter("OL-H", "60.0");
            Enter("OL-L", "70.0");
            EXPECT_EQ(recorder.Summary().back(), Error("OL-L is must less than OL-H !"));
            EXPECT_EQ(set.buffer[kOLH].value, 600);
            EXPECT_EQ(set.buffer[kOLL].value, 500);
        }
    }
}

// OK with changes asks; Cancel keeps the edits on screen, No leaves the store as it was, Yes
// writes the group.
TEST_F(LevelDialogTest, ConfirmationYesNoCancel) {
    set = NewSet(kSeriesDR, kModel9);
    // Whole-set copy, so that the No branch can be checked against the original store.
    const ParamSet before = set;
    Open(kLevel2_2);
    Enter("1.P", "20.0");
    // Answers queue in order: this Cancel is used by the first OK, and the No below by the second.
    recorder.QueueAnswer(ui::Answer::Cancel);
    EXPECT_FALSE(PressOk()) << "Cancel keeps the dialog open";
    EXPECT_EQ(Shown("1.P"), "20.0");
    // Index 47 is the buffer slot the "1.P" field writes to. Cancel left the edited 200 there.
    EXPECT_EQ(set.buffer[47].value, 200);
    recorder.QueueAnswer(ui::Answer::No);
    EXPECT_TRUE(PressOk());
    // Two OK presses, two questions.
    EXPECT_EQ(recorder.Summary(), (std::vector<QString>{kChangeQuestion, kChangeQuestion}));
    EXPECT_TRUE(set.store == before.store);

    // Reopened, the dialog shows the store again; Yes writes it.
    Open(kLevel2_2);
    // Opening the dialog loads from the store, not from the buffer's leftover 200, which is why
    // "5.0" is shown.
    EXPECT_EQ(Shown("1.P"), "5.0");
    Enter("1.P", "20.0");
    // No answer is queued here and the store is written, so an unqueued question is answered as
    // Yes.
    EXPECT_TRUE(PressOk());
    EXPECT_EQ(set.store[47].value, 200);

    // OK without a change neither asks nor writes; Cancel never writes.
    recorder.Clear();
    Open(kLevel2_2);
    EXPECT_TRUE(PressOk());
    Open(kLevel2_2);
    Enter("1.P", "30.0");
    // Text set without `editingFinished` is still pending; Cancel drops it without checking or
    // showing a message.
    Edit("1.I")->setText("abc");  // still being typed: dropped without a message
    Button("Cancel")->click();
    EXPECT_TRUE(recorder.Boxes().empty());
    EXPECT_EQ(set.store[47].value, 200);

    // OK takes what is still being typed before it asks.
    Open(kLevel2_2);
    // Pending text again. OK checks it before asking, so the question is asked once and the 300
    // (no decimals) reaches store slot 48.
    Edit("1.I")->setText("300");
    EXPECT_TRUE(PressOk());
    EXPECT_EQ(recorder.Summary(), std::vector<QString>{kChangeQuestion});
    EXPECT_EQ(set.store[48].value, 300);
}

TEST_F(LevelDialogTest, Level3CommitsThroughTheRulesAndLevel11SetsTheReferencePoints) {
    set = NewSet(kSeriesDR, kModel9);
    Open(kLevel3);
    Enter("FR-H", "800");
    // Qt emits no change signal when the index set is already the current one, so the unit
    // follow-up does not run.
    Combo("UNIT")->setCurrentIndex(0);  // unchanged selection: nothing happens
    EXPECT_TRUE(PressOk());
    // Committing level 3 runs the range follow-up: the active range, SV1's high limit and AL-1 all
    // become 800.
    EXPECT_EQ(set.store[kFRH].value, 800);
    EXPECT_EQ(set.ActiveRange.high, 800);
    EXPECT_EQ(set.store[kSV1].high, 800) << "the range follow-up reached LEVEL 1-1";
    EXPECT_EQ(set.store[kAL1].value, 800);

    ASSERT_EQ(set.store[k1RP].active, 0);
    Open(kLevel1_1);
    // Combo rows map to values: ZONE row 1 stores 1, while SV.NO row 2 stores 3.
    Combo("ZONE")->setCurrentIndex(1);
    Combo("SV.NO")->setCurrentIndex(2);
    EXPECT_TRUE(PressOk());
    EXPECT_EQ(set.store[kZONE].value, 1);
    EXPECT_EQ(set.store[kSVNO].value, 3);
    // Committing LEVEL 1-1 with these choices makes both reference points active, where 1RP was
    // inactive before.
    EXPECT_EQ(set.store[k1RP].active, 1);
    EXPECT_EQ(set.store[k2RP].active, 1);

    // The ramp rates of a GM model are checked and committed like the set values.
    set = NewSet(kSeriesGM, kModel7);
    Open(kLevel1_1);
    // 1571 is refused; 1570, entered for DN.RT below, is accepted, so the ramp limit falls between
    // the two.
    Enter("UP.RT", "1571");
    EXPECT_EQ(recorder.Summary().back(), Error("Out of Range !"));
    Enter("UP.RT", "25");
    Enter("DN.RT", "1570");
    Enter("SV2", "100");
    EXPECT_TRUE(PressOk());
    EXPECT_EQ(set.store[kUPRT].value, 25);
    EXPECT_EQ(set.store[kDNRT].value, 1570);
    EXPECT_EQ(set.store[kSV2].value, 100);
}

// A new decimal point of a linear input also moves the pending range's decimals, so that the
// edit rules that read them and the committed range agree with what the dialog shows.
TEST_F(LevelDialogTest, DecimalPointOfALinearInputReachesThePendingRange) {
    // Input type 31 is a linear input whose DP-P combo is enabled and starts at one decimal.
    set = NewSet(kSeriesDR, kModel9, -1, 0, 31);
    Open(kLevel3);
    EXPECT_TRUE(Combo("DP-P")->isEnabled());
    EXPECT_EQ(Combo("DP-P")->currentText(), "1");
    // Row 2 sets two decimals. The stored 1000 keeps its digits, so it now reads "10.00" instead
    // of "100.0".
    Combo("DP-P")->setCurrentIndex(2);
    EXPECT_EQ(set.PendingRange.decimals, 2);
    EXPECT_EQ(Shown("SL-H"), "10.00") << "the value keeps its digits";
    // On/off output: HYS becomes a width of the range, in its decimals.
    ModalScript script;
    // Output choice is a modal sub-dialog. The script selects Out0 and posts OK, so the click
    // below returns once that dialog has closed.
    script.On("OutputSetDlg", [](QWidget* w) {
        w->findChild<QRadioButton*>("Out0")->click();
        ModalScript::ClickLater(w, "OK");
    });
    Button("OUT")->click();
    EXPECT_TRUE(script.Finished());
    // With the on/off output, HYS takes the range's two decimals; the value 5 is shown as "0.05".
    EXPECT_EQ(set.buffer[kHYS].decimals, 2);
    EXPECT_EQ(Shown("HYS"), "0.05");
    // The commit carries DP-P 2 into the active range and into SV1's decimals, and OUT becomes 0.
    EXPECT_TRUE(PressOk());
    EXPECT_EQ(set.ActiveRange.decimals, 2);
    EXPECT_EQ(set.store[kDPP].value, 2);
    EXPECT_EQ(set.store[kOUT].value, 0);
    EXPECT_EQ(set.store[kSV1].decimals, 2);
}

// What each model shows: titles with the model name, availability from the rules and their
// exceptions.
TEST_F(LevelDialogTest, FillingFollowsTheModelAndTheRules) {
    // `shot` names both the saved picture and the case, and one case is recognised by it in the
    // loop.
    struct Case {
        const char* shot;
        ParamSet set;
        LevelGroupId level;
        QString title;
        std::vector<const char*> enabled;
        std::vector<const char*> disabled;
    };
    const Case cases[] = {
        {"level3_re9",
         NewSet(kSeriesDR, kModel9, 0x0005, 0x0073),
         kLevel3,
         "LEVEL  3 : Technical Level (RE9)",
         {"INP", "OUT", "UNIT", "FR-H", "O.ACT", "CT", "OL-H", "R.INH", "R.FL", "R.BS"},
         {"DP-P", "SL-H", "HYS", "CTc", "POc"}},
        {"level3_gm7",
         NewSet(kSeriesGM, kModel7, 0x0700, 0x8000),
         kLevel3,
         "LEVEL  3 : Technical Level (GM7)",
         {"INP", "HYS", "CT", "POc", "FR-L"},
         {"OUT", "R.INH", "R.BS", "O.ACT", "CTc"}},
        {"level3_de100",
         NewSet(kSeriesVS, kModelDE100),
         kLevel3,
         "LEVEL  3 : Technical Level (DE100)",
         {"INP", "FILT"},
         {"OUT", "CT", "HYS", "OL-H"}},
        {"level21_re9",
         NewSet(kSeriesDR, kModel9, 0x0007, 0x007F),
         kLevel2_1,
         "LEVEL 2-1 : Improving Level-1 (RE9)",
         {"A1TY", "A2TY", "A3TY", "AL-3", "HBA1", "HBA2", "RET", "RET.H"},
         {}},
        {"level21_ro7",
         NewSet(kSeriesDR, kModel7),
         kLevel2_1,
         "LEVEL 2-1 : Improving Level-1 (RO7)",
         {"A1TY", "A2TY", "AL-2"},
         {"A3TY", "A3DB", "AL-3", "HBA2", "H2.DB"}},
        {"level21_re9_out10",
         NewSet(kSeriesDR, kModel9, 0x8000, 0x8031),
         kLevel2_1,
         "LEVEL 2-1 : Improving Level-1 (RE9)",
         {"A1TY", "AL-1"},
         {"A3TY", "A3DB", "AL-3"}},
        {"level22_re9",
         NewSet(kSeriesDR, kModel9),
         kLevel2_2,
         "LEVEL 2-2 : Improving Level-2 (RE9)",
         {"ARW", "1.P", "1.I", "AT.M"},
         {"1.MR", "1.Pc", "1.RP", "3.DB"}},
        {"level22_gm7_hc",
         NewSet(kSeriesGM, kModel7, 0x0800, 0x8000),
         kLevel2_2,
         "LEVEL 2-2 : Improving Level-2 (GM7)",
         {"1.MR", "1.Pc", "3.DB"},
         {"1.RP"}},
        {"level11_re9",
         NewSet(kSeriesDR, kModel9),
         kLevel1_1,
         "LEVEL 1-1 : Operating Level-1 (RE9)",
         {"ZONE", "FUZY", "SV.NO", "SV1", "DI.S"},
         {"UP.RT", "DN.RT"}},
        {"level11_gm7",
         NewSet(kSeriesGM, kModel7, 0x0000, 0),
         kLevel1_1,
         "LEVEL 1-1 : Operating Level-1 (GM7)",
         {"UP.RT", "DN.RT", "SV3"},
         {"ZONE", "FUZY", "DI.S"}},
        {"level12_re9",
         NewSet(kSeriesDR, kModel9),
         kLevel1_2,
         "LEVEL 1-2 : Operationg Level-2 (RE9)",
         {"TMU", "WZ", "WTM", "TSV1", "TMA", "JC"},
         {}},
        {"level12_dr2",
         NewSet(kSeriesDR, kModel2),
         kLevel1_2,
         "LEVEL 1-2 : Operationg Level-2 (DR2)",
         {"SSV", "TSVA", "TM5", "STC"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        set = c.set;
        // OUT 10 cannot be reached through `NewSet`, so it is written into the store and its
        // follow-up is run by hand before the dialog opens.
        if (std::string(c.shot) == "level21_re9_out10") {
            set.store[kOUT].value = 10;
            OutputFollowUp(set);
        }
        Open(c.level);
        EXPECT_EQ(dialog->windowTitle(), c.title);
        for (const char* name : c.enabled) {
            auto* w = dialog->findChild<QWidget*>(name);
            ASSERT_NE(w, nullptr) << name;
            EXPECT_TRUE(w->isEnabled()) << name;
        }
        for (const char* name : c.disabled) {
            auto* w = dialog->findChild<QWidget*>(name);
            ASSERT_NE(w, nullptr) << name;
            EXPECT_FALSE(w->isEnabled()) << name;
            // Disabled edits are left blank. SL-H is the one exception, since it keeps showing its
            // value while disabled.
            if (auto* e = qobject_cast<QLineEdit*>(w); e && std::string(name) != "SL-H") {
                EXPECT_TRUE(e->text().isEmpty()) << name;
            }
        }
        // Writes a picture only when TK_SHOTS is set in the environment; otherwise it does
        // nothing.
        SaveShot(dialog.get(), c.shot);
    }
    // The exceptions seen in the cases above.
    set = NewSet(kSeriesDR, kModel9);
    Open(kLevel3);
    EXPECT_EQ(Shown("SL-H"), "1000") << "the scaling shows its value while disabled";
    EXPECT_EQ(Combo("DP-P")->currentText(), "0");
    EXPECT_EQ(dialog->findChild<QLabel*>("INP.text")->text(),
              QString::fromUtf8(" 1  : K (-200∼1370℃, -300∼2500℉)"));
    EXPECT_EQ(dialog->findChild<QLabel*>("OUT.text")->text(), " 1 : SSR");
    EXPECT_EQ(dialog->findChild<QLabel*>("FR-H.unit")->text(), QString::fromUtf8("℃"));
    // With OUT 10, A3TY is disabled and AL-3 is blank, as in the out10 case above.
    set.store[kOUT].value = 10;
    OutputFollowUp(set);
    Open(kLevel2_1);
    EXPECT_FALSE(Button("A3TY")->isEnabled());
    EXPECT_TRUE(Edit("AL-3")->text().isEmpty());
    Open(kLevel1_2);
    EXPECT_EQ(dialog->findChild<QLabel*>("TM1.unit")->text(), "hh.mm");
    // TMU row 1 changes only the unit label; TM1 keeps its stored -1 unchanged.
    Combo("TMU")->setCurrentIndex(1);
    EXPECT_EQ(dialog->findChild<QLabel*>("TM1.unit")->text(), "mm.ss");
    EXPECT_EQ(set.buffer[kTM1].value, -1) << "times are not converted";
}

// Every field a technician types into or chooses from is named by its parameter label.
TEST_F(LevelDialogTest, EveryFieldIsNamedByItsParameterLabel) {
    // One GM set covers LEVEL 1-1, so its GM-only fields such as UP.RT are also checked.
    const std::pair<ParamSet, LevelGroupId> cases[] = {
        {NewSet(kSeriesDR, kModel9, 0x0005, 0x0073), kLevel3},
        {NewSet(kSeriesDR, kModel9), kLevel2_1},
        {NewSet(kSeriesDR, kModel9), kLevel2_2},
        {NewSet(kSeriesGM, kModel9), kLevel1_1},
        {NewSet(kSeriesDR, kModel9), kLevel1_2},
    };
    for (const auto& [s, level] : cases) {
        set = s;
        Open(level);
        // The trace names the level dialog being checked, by its object name.
        SCOPED_TRACE(dialog->objectName().toStdString());
        std::vector<QWidget*> inputs;
        for (QLineEdit* e : dialog->findChildren<QLineEdit*>())
            inputs.push_back(e);
        for (QComboBox* c : dialog->findChildren<QComboBox*>())
            inputs.push_back(c);
        for (QWidget* w : inputs) {
            // The accessible name is set to the parameter label, which is also the object name.
            EXPECT_EQ(w->accessibleName(), w->objectName());
            // What a screen reader is told: an edit's name; a combo is named by its label
            // (on Linux Qt gives a combo's current text as its name).
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(a, nullptr);
            // Only edits are checked for their reported name, since on Linux Qt reports a combo's
            // current text instead.
            if (qobject_cast<QLineEdit*>(w)) {
                EXPECT_EQ(a->text(QAccessible::Name), w->objectName());
            }
            QStringList labels;
            // Label relations come from a `QLabel` whose buddy is the field. Exactly one such
            // label, carrying the parameter label as its text, is expected.
            for (const auto& [other, relation] : a->relations(QAccessible::Label))
                labels << other->text(QAccessible::Name);
            EXPECT_EQ(labels, QStringList{w->objectName()});
            // Each field's label is a separate child named "<mnemonic>.label".
            auto* label = dialog->findChild<QLabel*>(w->objectName() + ".label");
            ASSERT_NE(label, nullptr) << w->objectName().toStdString();
            EXPECT_EQ(label->buddy(), w);
            EXPECT_EQ(label->text(), w->objectName());
        }
        // Buttons are named by their visible text, so none may be left without text.
        for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
            EXPECT_EQ(a->text(QAccessible::Name), b->text());
            EXPECT_FALSE(b->text().isEmpty());
        }
    }
    set = NewSet(kSeriesDR, kModel9);
    Open(kLevel3);
    EXPECT_NE(dialog->findChild<QLineEdit*>("FILT"), nullptr);
    Open(kLevel1_2);
    EXPECT_EQ(Edit("TM1")->accessibleName(), "TM1");
    EXPECT_EQ(Edit("WZ")->accessibleName(), "WZ");
}

// The level buttons of "Select Function" open the dialogs and come back to it.
TEST_F(LevelDialogTest, SelectFunctionOpensEveryLevel) {
    // A memory serial library lets the wizard run without a real port.
    AppState state(std::make_unique<sio::MemorySerialLibrary>());
    // Registration makes the function selection able to open the level dialogs.
    RegisterLevelDialogs();
    ChooseSeries(state.params, kSeriesDR);
    ASSERT_TRUE(ChooseModel(state.params, kModel9));
    ModalScript script;
    // Parallel arrays: `buttons[i]` on the function selection opens the dialog named `dialogs[i]`.
    const char* buttons[5] = {"Level3", "Level21", "Level22", "Level11", "Level12"};
    const char* dialogs[5] = {"Level_3_Set", "Level_21_Set", "Level_22_Set", "Level_11_Set",
                              "Level_12_Set"};
    // Steps run strictly in queue order: for each level, first the function selection step that
    // clicks its button, then the step for the dialog it opens.
    for (int i = 0; i < 5; ++i) {
        // Copied into the lambda by value, because the loop variables change before the step runs.
        const char* button = buttons[i];
        script.On("SelectParaGroup", [button](QWidget* w) {
            auto* b = w->findChild<QPushButton*>(button);
            EXPECT_TRUE(b->isEnabled()) << button;
            ModalScript::ClickLater(w, button);
        });
        // Only LEVEL 2-1 is changed and confirmed, with no answer queued, so exactly one question
        // is expected.
        if (i == 1) {
            script.On(dialogs[i], [](QWidget* w) {
                auto* e = w->findChild<QLineEdit*>("AL-1");
                e->setText("1000");
                emit e->editingFinished();
                ModalScript::ClickLater(w, "OK");
            });
        } else {
            script.Click(dialogs[i], "Cancel");
        }
    }
    // The last step leaves the function selection, which ends `Run`.
    script.Click("SelectParaGroup", "Cancel");
    SettingWizard wizard(state, &owner);
    // Blocks inside the modal loops while the script's timer drives each dialog.
    wizard.Run(kStepSelectFunction);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(recorder.Summary(), std::vector<QString>{kChangeQuestion});
    EXPECT_EQ(state.params.store[kAL1].value, 1000);
}

}  // namespace
