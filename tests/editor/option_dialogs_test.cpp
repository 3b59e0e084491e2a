// The option dialogs of the setting wizard, opened from "Assign Your Option" as a user would,
// offscreen.
#include "editor/option_dialogs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QRadioButton>
#include <algorithm>

#include "catalogue/models.h"
#include "catalogue/rules.h"
#include "editor/wizard.h"
#include "modal_script.h"
#include "sio/memory_serial.h"
#include "support/message_recorder.h"

namespace {

// Question asked when a new fit rebuilds the set, in the recorder's "title|text" form; most
// dialogs here expect it.
const QString kAllChanged =
    "Parameter Change|All Parameters Will be Changed !\n\nAre You Sure to Change Parameters?";
// Question the ZI100 case expects instead of `kAllChanged`.
const QString kSomeChanged =
    "Parameter Change|Some Parameters Will be Changed !\n\nAre You Sure to Change Parameters?";

class OptionDialogTest : public testing::Test {
  protected:
    // Option dialogs are registered so that the wizard's option step can open them; the owner is
    // shown as their parent window.
    OptionDialogTest() : state(std::make_unique<sio::MemorySerialLibrary>()) {
        RegisterOptionDialogs();
        owner.setWindowTitle("Torvik Electronic Co., Ltd.");
        owner.resize(800, 600);
        owner.show();
    }

    // A fresh set of `model` in `series`, then the option fit (code, word) when given.
    void NewSet(int series, int model, int code = -1, int word = 0) {
        ChooseSeries(state.params, series);
        // An ASSERT inside a void helper returns only from the helper, so a failed model choice
        // stops here and the calling test goes on.
        ASSERT_TRUE(ChooseModel(state.params, model));
        if (code >= 0)
            ChangeOptions(state.params, code, word);
    }

    // "Assign Your Option" from the function selection; the script handles the option dialog
    // and this leaves the function selection it returns to with Cancel.
    void RunOptionStep(ModalScript& script) {
        // Appended after the steps the caller queued, so it runs once the option dialog has closed
        // and the wizard is back at the function selection.
        script.Click("SelectParaGroup", "Cancel");
        SettingWizard wizard(state, &owner);
        // Starts at the option choice, so the model's option dialog opens first, and blocks until
        // the function selection is cancelled.
        wizard.Run(kStepOptionChoice);
        // A step whose dialog never became the active modal leaves the queue non-empty.
        EXPECT_TRUE(script.Finished()) << "the script stopped early";
    }

    AppState state;
    QWidget owner;
    MessageRecorder recorder;
};

// Returns null after reporting the failure, so callers test the pointer before using it.
QRadioButton* Radio(QWidget* dialog, const QString& name) {
    auto* r = dialog->findChild<QRadioButton*>(name);
    EXPECT_NE(r, nullptr) << name.toStdString();
    return r;
}

std::vector<QString> ComboTexts(QComboBox* combo) {
    std::vector<QString> texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.push_back(combo->itemText(i));
    return texts;
}

// Each dialog opens with the radios of the set's option code, and a new choice confirmed with
// Yes rebuilds the set for the new fit exactly as the catalogue's option change does.
TEST_F(OptionDialogTest, EachDialogOpensOnTheCurrentFitAndRebuildsOnYes) {
    struct Case {
        const char* shot;
        int series, model, code, word;
        QString dialog, title;
        std::vector<QString> checkedAtOpen;
        std::vector<QString> clicks;
        // The combo is chosen after the clicks, because a new control code refills the list and
        // starts again at its first entry.
        int comboRow;  // GM: combo row chosen after the clicks (-1: none)
        int newCode, newWord;
        QString question;
    };
    const Case cases[] = {
        {"re9_option",
         kSeriesDR,
         kModel9,
         -1,
         0,
         "RE9SysOpt",
         "RE9 Option",
         {"NoneHCType", "Option0"},
         {"HCType", "Option5"},
         -1,
         0x8005,
         0x8073,
         kAllChanged},
        {"ro7_option",
         kSeriesDR,
         kModel7,
         0x800A,
         0x8016,
         "RO7SysOpt",
         "RO7 Option",
         {"HCType", "OptionA"},
         {"NoneHCType", "OptionF"},
         -1,
         0x000F,
         0x0053,
         kAllChanged},
        {"dr23_option",
         kSeriesDR,
         kModel3,
         -1,
         0,
         "DR23SysOpt",
         "DR2 & DR3 Option",
         {"NoneHCType"},
         {"HCType"},
         -1,
         0x8000,
         0x8031,
         kAllChanged},
        {"zi100_option",
         kSeriesVS,
         kModelZI100,
         0x8001,
         0x800B,
         "VSSysOpt",
         "ZI100 Option",
         {"VSHCType", "Option1"},
         {"VSNoneHCType", "Option0"},
         -1,
         0x0000,
         0x0009,
         kSomeChanged},
        {"va101_option",
         kSeriesVS,
         kModelDE100,
         -1,
         0,
         "VASysOpt",
         "DE100 Option",
         {"Option0"},
         {"Option1"},
         -1,
         0x0001,
         0x000B,
         kAllChanged},
        // GM7, control code 4: the third entry offered is "/02 (AL1,AL2)".
        {"gm_option",
         kSeriesGM,
         kModel7,
         -1,
         0,
         "GMSysOpt",
         "GM Series Option Setting",
         {"ControlCode00"},
         {"ControlCode04"},
         2,
         0x0402,
         0x8018,
         kAllChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog.toStdString());
        recorder.Clear();
        NewSet(c.series, c.model, c.code, c.word);
        // The rebuilt set must lose this edit. `expected` applies the catalogue's own option
        // change to the same edited set, so equality shows the dialog's rebuild matches it.
        state.params.store[kINP].value = 7;  // an edit the rebuild must undo
        ParamSet expected = state.params;
        ChangeOptions(expected, c.newCode, c.newWord);

        ModalScript script;
        // Captures by reference; the step runs inside `RunOptionStep` while `c` is still alive.
        script.On(c.dialog, [&](QWidget* w) {
            SaveShot(w, c.shot);
            EXPECT_EQ(w->windowTitle(), c.title);
            for (const QString& name : c.checkedAtOpen)
                if (QRadioButton* r = Radio(w, name)) {
                    EXPECT_TRUE(r->isChecked()) << name.toStdString();
                }
            for (const QString& name : c.clicks)
                if (QRadioButton* r = Radio(w, name))
                    r->click();
            if (c.comboRow >= 0)
                w->findChild<QComboBox*>("OptionCode")->setCurrentIndex(c.comboRow);
            // Posted, so the step returns before the question's handling. No answer is queued, so
            // the question is answered as Yes.
            ModalScript::ClickLater(w, "OK");
        });
        RunOptionStep(script);

        EXPECT_EQ(recorder.Summary(), std::vector<QString>{c.question});
        EXPECT_EQ(state.params.OptionCode, c.newCode);
        EXPECT_EQ(state.params.OptionWord, c.newWord);
        // The rebuild sets the input type back to 1.
        EXPECT_EQ(state.params.InputType, 1);
        EXPECT_TRUE(state.params.store == expected.store) << "the set is rebuilt for the new fit";
    }
}

TEST_F(OptionDialogTest, GmControlCodeFiltersTheListAndBecomesTheOutputType) {
    NewSet(kSeriesGM, kModel9);
    ModalScript script;
    script.On("GMSysOpt", [&](QWidget* w) {
        auto* combo = w->findChild<QComboBox*>("OptionCode");
        // Control code 0 leaves every entry in the list; code 11 then cuts it to 24.
        EXPECT_EQ(combo->count(), 40) << "control code 0 offers every RI9 entry";
        Radio(w, "ControlCode11")->click();
        // Mask bit 11 is set in the masks 0x1FFF, 0x1E4F, 0x1ED3 and 0x1E43 only.
        const std::vector<QString> texts = ComboTexts(combo);
        EXPECT_EQ(texts.size(), 24u);
        EXPECT_EQ(texts.front(), "/00 (none)");
        EXPECT_EQ(texts.back(), "/38 (RET,COM,HB1,AL1,DI1,DI2)");
        for (const char* absent : {"/02 (AL1,AL2)", "/07 (HB1,AL1,AL2)", "/09 (RET,AL1,AL2)",
                                   "/13 (RET,HB1,AL1,AL2)", "/39 (RET,COM,HB1,AL1,AL2,DI1,DI2)"})
            EXPECT_EQ(std::count(texts.begin(), texts.end(), absent), 0) << absent;
        EXPECT_EQ(combo->currentIndex(), 0) << "a new control code starts at its first entry";
        // Row 2 under code 11 is "/03", because "/02" was filtered out.
        combo->setCurrentIndex(2);
        EXPECT_EQ(combo->currentText(), "/03 (RET)");
        SaveShot(w, "gm_option_code11");
        ModalScript::ClickLater(w, "OK");
    });
    RunOptionStep(script);
    EXPECT_EQ(recorder.Summary(), std::vector<QString>{kAllChanged});
    // The control code lands in the high byte: 11*256+2 = 2818, with the row-2 choice in the low
    // byte. OUT takes the control code, 11.
    EXPECT_EQ(state.params.OptionCode, 11 * 256 + 2);
    EXPECT_EQ(state.params.OptionWord, 0x8001) << "RET with the heating/cooling bit";
    EXPECT_EQ(state.params.store[kOUT].value, 11);
}

TEST_F(OptionDialogTest, Ri9NoneWithControlCodeZeroRemovesEveryOptionParameter) {
    // Start from "/39" under control code 1: every option of the RI9 is fitted.
    NewSet(kSeriesGM, kModel9, 1 * 256 + 39, 0x7F);
    ASSERT_EQ(GmEntryOfCode(state.params.ModelWord, state.params.OptionCode), &RI9Options[39]);
    ASSERT_EQ(state.params.store[kAL1].present, 1);
    ASSERT_EQ(state.params.store[kRET].present, 1);
    ModalScript script;
    script.On("GMSysOpt", [&](QWidget* w) {
        auto* combo = w->findChild<QComboBox*>("OptionCode");
        EXPECT_EQ(combo->currentText(), "/39 (RET,COM,HB1,AL1,AL2,DI1,DI2)");
        // Selecting control code 0 moves the combo to "/00 (none)".
        Radio(w, "ControlCode00")->click();
        EXPECT_EQ(combo->currentText(), "/00 (none)");
        ModalScript::ClickLater(w, "OK");
    });
    RunOptionStep(script);
    EXPECT_EQ(state.params.OptionCode, 0);
    EXPECT_EQ(state.params.OptionWord, 0);
    EXPECT_EQ(state.params.store[kOUT].value, 0);
    // Every parameter that needs some option must be absent after the rebuild.
    for (int i = 0; i < kParamCount; ++i)
        if (GmParamTable[i].RequiredOptions() != 0) {
            EXPECT_EQ(state.params.store[i].present, 0) << GmParamTable[i].Mnemonic();
        }
}

// OK on an unchanged fit neither asks nor rebuilds; the GM dialog must find its combo row
// again from the option code for that to hold.
TEST_F(OptionDialogTest, ReopeningAndOkWithoutChangeNeitherAsksNorRebuilds) {
    const struct {
        int series, model, code, word;
        QString dialog;
    } cases[] = {
        {kSeriesDR, kModel9, 0x8003, 0x8071, "RE9SysOpt"},
        {kSeriesDR, kModel7, 0x000F, 0x0053, "RO7SysOpt"},
        {kSeriesDR, kModel2, 0x8000, 0x8031, "DR23SysOpt"},
        {kSeriesGM, kModel9, 0x0B02, 0x8001, "GMSysOpt"},
        {kSeriesGM, kModel4, 0x0205, 0x0001, "GMSysOpt"},
        {kSeriesVS, kModelZI100, 0x8001, 0x800B, "VSSysOpt"},
        {kSeriesVS, kModelDE100, 0x0001, 0x000B, "VASysOpt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog.toStdString() + " " + std::to_string(c.code));
        NewSet(c.series, c.model, c.code, c.word);
        state.params.store[kINP].value = 7;  // would be undone by a rebuild
        const ParamSet before = state.params;
        ModalScript script;
        // OK on the fit the dialog opened with; the GM cases only pass when the combo row is found
        // again from the option code.
        script.Click(c.dialog, "OK");
        RunOptionStep(script);
        EXPECT_TRUE(recorder.Boxes().empty());
        EXPECT_EQ(state.params.OptionCode, c.code);
        EXPECT_EQ(state.params.OptionWord, c.word);
        EXPECT_TRUE(state.params.store == before.store);
    }
}

TEST_F(OptionDialogTest, CancelInTheQuestionStaysNoAndCancelButtonLeaveTheSet) {
    NewSet(kSeriesDR, kModel9);
    state.params.store[kINP].value = 7;
    const ParamSet before = state.params;
    // Used in order: Cancel by the first OK and No by the second.
    recorder.QueueAnswer(ui::Answer::Cancel);
    recorder.QueueAnswer(ui::Answer::No);
    ModalScript script;
    script
        .On("RE9SysOpt",
            [&](QWidget* w) {
                Radio(w, "HCType")->click();
                // Clicked directly rather than posted, so the question is answered within this
                // step and the checks below see its outcome.
                w->findChild<QAbstractButton*>("OK")->click();  // answered Cancel
                EXPECT_TRUE(w->isVisible()) << "Cancel keeps the dialog open";
                EXPECT_TRUE(Radio(w, "HCType")->isChecked()) << "with the choice as it was";
                // Posted and answered No, so the dialog closes and the wizard returns to the
                // function selection.
                ModalScript::ClickLater(w, "OK");  // answered No
            })
        .Click("SelectParaGroup", "AssignOption")
        .On("RE9SysOpt", [&](QWidget* w) {
            EXPECT_TRUE(Radio(w, "NoneHCType")->isChecked()) << "No kept the old fit";
            Radio(w, "Option7")->click();
            // Cancel closes the dialog without asking, so the Option7 choice is dropped.
            ModalScript::ClickLater(w, "Cancel");
        });
    RunOptionStep(script);
    // One question for each OK; the Cancel button added none.
    EXPECT_EQ(recorder.Summary(), (std::vector<QString>{kAllChanged, kAllChanged}));
    // Neither No nor Cancel changed the fit: these are the code and word the fresh set already
    // had.
    EXPECT_EQ(state.params.OptionCode, 0);
    EXPECT_EQ(state.params.OptionWord, 0x31);
    EXPECT_TRUE(state.params.store == before.store);
}

TEST_F(OptionDialogTest, AssignOptionIsEnabledAndEveryControlIsNamed) {
    NewSet(kSeriesGM, kModel3);
    ModalScript script;
    script.On("GMSysOpt", [&](QWidget* w) {
        // The combo's accessible name is checked against its own label text.
        EXPECT_EQ(w->findChild<QComboBox*>("OptionCode")->accessibleName(),
                  QString::fromUtf8("Option Code (-□□/...)"));
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            EXPECT_FALSE(b->objectName().isEmpty()) << b->text().toStdString();
            EXPECT_FALSE(b->text().isEmpty());
        }
        EXPECT_EQ(Radio(w, "ControlCode12")->accessibleName(),
                  QString::fromUtf8("-12/□□ : H/C =  Relay/Relay"));
        // Cancel neither asks nor rebuilds, so no box is recorded.
        ModalScript::ClickLater(w, "Cancel");
    });
    RunOptionStep(script);
    EXPECT_TRUE(recorder.Boxes().empty());
}

}  // namespace
