// The selection dialogs of the level dialogs, offscreen: what they offer, what OK does to the
// edit buffer, and that Cancel leaves it alone.
#include "editor/selection_dialogs.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include "catalogue/models.h"
#include "catalogue/rules.h"
#include "modal_script.h"

namespace {

ParamSet NewSet(int series, int model, int code = -1, int word = 0) {
    ParamSet set;
    ChooseSeries(set, series);
    // ASSERT_* cannot be used in a function that returns a value, so a refused model is recorded
    // as a non-fatal failure and the set is still returned.
    EXPECT_TRUE(ChooseModel(set, model));
    if (code >= 0)
        ChangeOptions(set, code, word);
    // The level dialog's copy, as LEVEL 3 makes it when it opens.
    set.buffer = set.store;
    set.PendingRange = set.ActiveRange;
    return set;
}

// Looks a radio up by object name; a missing one records a failure that names it and still returns
// the null pointer to the caller.
QRadioButton* Radio(QWidget* dialog, const QString& name) {
    auto* r = dialog->findChild<QRadioButton*>(name);
    EXPECT_NE(r, nullptr) << name.toStdString();
    return r;
}

// A new input type resets the output type on DR and VS models (to 4 with the HC option) but
// keeps the GM control code; the type in force changes nothing.
TEST(SelectionDialogs, InputTypeAppliesTheInputRules) {
    // Each row starts from its own freshly built set; `group` indexes the `groups` array below,
    // and `position` is a row within the list that group fills.
    const struct {
        const char* name;
        ParamSet set;
        int group;     // radio clicked: 0 T/C, 1 RTD, 2 DCV
        int position;  // list row chosen
        int code;      // INP afterwards
        int out;       // OUT afterwards
    } cases[] = {
        {"RE9 to DCV first entry", NewSet(kSeriesDR, kModel9), 2, 0, 30, 1},
        {"RE9 HC to Pt100", NewSet(kSeriesDR, kModel9, 0x8000, 0x8031), 1, 1, 21, 4},
        {"GM7 control code 7", NewSet(kSeriesGM, kModel7, 0x0700, 0x8000), 0, 8, 9, 7},
        {"RE9 same type", NewSet(kSeriesDR, kModel9), 0, 0, 1, 0},
    };
    // Taken by value, so each case edits its own copy of the set, which the dialog then writes
    // into; the const table is never touched.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        ParamSet& set = c.set;
        // Output 0 lets the DR cases show the reset: the first case must end at 1, and the HC case
        // at 4.
        set.buffer[kOUT].value = 0;  // an output edit the reset undoes (DR) or keeps (GM)
        // Only the GM7 case starts at output 7, and its expected OUT of 7 then proves the input
        // change kept it.
        if (c.set.ModelWord == (kSeriesGM | kModel7))
            set.buffer[kOUT].value = 7;
        // A non-zero filter lets the check further down see the input change clear it to 0.
        set.buffer[kFILT].value = 20;
        // A copy of the whole buffer, edits included, for the case whose chosen type is the one
        // already in force.
        const ParamEditBuffer before = set.buffer;
        InputSetDlg dialog(set, nullptr);
        dialog.show();
        // Every case opens on INP 1, which is the first T/C row (the "same type" case picks group
        // 0, row 0 and gets code 1), so T/C is checked on open.
        EXPECT_TRUE(Radio(&dialog, "TC")->isChecked());
        auto* list = dialog.findChild<QComboBox*>("InputType");
        // With T/C checked the list holds that group's 13 rows.
        EXPECT_EQ(list->count(), 13);
        EXPECT_EQ(list->accessibleName(), "Input Type");
        const char* groups[3] = {"TC", "RTD", "DCV"};
        // Group 0 needs no click, since T/C is already checked.
        if (c.group > 0)
            Radio(&dialog, groups[c.group])->click();
        // Rows count within the checked group: DCV row 0 gives code 30, RTD row 1 gives 21, and
        // T/C row 8 gives 9.
        list->setCurrentIndex(c.position);
        EXPECT_EQ(dialog.ChosenCode(), c.code);
        SaveShot(&dialog, "input_set");
        // Accept writes into the `set` passed to the constructor; the checks below read that set.
        dialog.accept();
        EXPECT_EQ(set.buffer[kINP].value, c.code);
        // Code 1 is the type already in force, so even the OUT 0 and FILT 20 edits must still
        // stand, byte for byte.
        if (c.code == 1) {
            EXPECT_TRUE(set.buffer == before) << "the type in force changes nothing";
            continue;
        }
        EXPECT_EQ(set.buffer[kOUT].value, c.out);
        EXPECT_EQ(set.buffer[kFILT].value, 0);
        // The dialog writes only the edit buffer; the store still holds the input the set was
        // built with.
        EXPECT_TRUE(set.store[kINP].value == 1) << "only the buffer changes";
    }
    // Reopened on a linear input, the DCV group and its row are checked.
    ParamSet set = NewSet(kSeriesDR, kModel9);
    // 32 lies in the DCV group, so opening must check that group and select its row.
    set.buffer[kINP].value = 32;
    InputSetDlg dialog(set, nullptr);
    EXPECT_TRUE(Radio(&dialog, "DCV")->isChecked());
    EXPECT_EQ(dialog.findChild<QComboBox*>("InputType")->currentText(),
              QString::fromUtf8("32 : -10.00∼20.00 mV"));
    // Reject leaves the 32 written before the dialog opened.
    dialog.reject();
    EXPECT_EQ(set.buffer[kINP].value, 32);
}

// Out0 to Out3 are always enabled, while Out4 to Out12 are enabled only when the set carries the
// option word used in the `hc` pass.
TEST(SelectionDialogs, OutputTypesNeedTheHeatCoolOptionBeyondThree) {
    for (bool hc : {false, true}) {
        // Without options the DR7 set opens on Out1; with the option word it opens on Out4.
        ParamSet set = hc ? NewSet(kSeriesDR, kModel7, 0x8000, 0x8016) : NewSet(kSeriesDR, kModel7);
        OutputSetDlg dialog(set, nullptr);
        dialog.show();
        for (int t = 0; t <= 12; ++t)
            EXPECT_EQ(Radio(&dialog, QString("Out%1").arg(t))->isEnabled(), t < 4 || hc) << t;
        EXPECT_TRUE(Radio(&dialog, hc ? "Out4" : "Out1")->isChecked());
        if (hc)
            SaveShot(&dialog, "output_set");
        // Choosing Out0 (on/off) must turn on OACT and HYS and turn off OLH in the buffer.
        Radio(&dialog, "Out0")->click();
        dialog.accept();
        EXPECT_EQ(set.buffer[kOUT].value, 0);
        EXPECT_EQ(set.buffer[kOACT].active, 1);
        EXPECT_EQ(set.buffer[kHYS].active, 1) << "on/off control has a hysteresis";
        EXPECT_EQ(set.buffer[kOLH].active, 0);
    }
    // Out2 is clicked and then cancelled, so OUT must stay at the 1 the DR9 set opened with.
    ParamSet set = NewSet(kSeriesDR, kModel9);
    OutputSetDlg dialog(set, nullptr);
    Radio(&dialog, "Out2")->click();
    dialog.reject();
    EXPECT_EQ(set.buffer[kOUT].value, 1) << "Cancel changes nothing";
}

TEST(SelectionDialogs, AlarmClassificationAndAttributesGiveTheType) {
    ParamSet set = NewSet(kSeriesDR, kModel9);
    {
        // Alarm number 2 binds the dialog to A2TY and AL2.
        AlarmSetDlg dialog(set, 2, nullptr);
        dialog.show();
        auto* number = dialog.findChild<QLabel*>("AlarmTypeNumber");
        EXPECT_TRUE(Radio(&dialog, "Class2")->isChecked()) << "A2TY 2: PV low limit";
        // The type number is padded to two characters, so 2 shows as " 2" and 17 as "17".
        EXPECT_EQ(number->text(), " 2");
        // Class 2 with the deenergized and standby attributes gives type 20.
        Radio(&dialog, "Deenergized")->click();
        Radio(&dialog, "Standby")->click();
        EXPECT_EQ(dialog.WorkingType(), 20);
        // Deviation high and low: standby only, no deenergized form.
        Radio(&dialog, "Class5")->click();
        // Changing the classification drops the attributes chosen before it: 7 is class 5 with the
        // energized form.
        EXPECT_EQ(dialog.WorkingType(), 7) << "a new classification starts energized";
        EXPECT_TRUE(Radio(&dialog, "Energized")->isChecked());
        // Standby on class 5 gives 17; after it, only the standby radio stays enabled.
        Radio(&dialog, "Standby")->click();
        EXPECT_EQ(dialog.WorkingType(), 17);
        EXPECT_EQ(number->text(), "17");
        EXPECT_FALSE(Radio(&dialog, "Energized")->isEnabled());
        EXPECT_FALSE(Radio(&dialog, "Deenergized")->isEnabled());
        EXPECT_TRUE(Radio(&dialog, "Standby")->isEnabled());
        SaveShot(&dialog, "alarm_set");
        dialog.accept();
    }
    // Only the buffer takes the new type: the deviation alarm's value starts at 0 with low limit
    // -1570, while the store keeps type 2.
    EXPECT_EQ(set.buffer[kA2TY].value, 17);
    EXPECT_EQ(set.buffer[kAL2].value, 0) << "a deviation alarm starts at 0";
    EXPECT_EQ(set.buffer[kAL2].low, -1570);
    EXPECT_EQ(set.store[kA2TY].value, 2);

    {
        // Alarm number 1 binds the dialog to A1TY, A1DB and AL1; class 7 gives type 21 and enables
        // none of the attributes.
        AlarmSetDlg dialog(set, 1, nullptr);
        Radio(&dialog, "Class7")->click();
        EXPECT_EQ(dialog.WorkingType(), 21);
        for (const char* attribute : {"Energized", "Deenergized", "NoStandby", "Standby"})
            EXPECT_FALSE(Radio(&dialog, attribute)->isEnabled()) << attribute;
        dialog.accept();
    }
    EXPECT_EQ(set.buffer[kA1TY].value, 21);
    // With type 21 the dead band and the alarm value are both inactive.
    EXPECT_EQ(set.buffer[kA1DB].active, 0);
    EXPECT_EQ(set.buffer[kAL1].active, 0);

    // GM: no second heater break, the first only with its option.
    for (int word : {0x0008, 0x000C}) {
        ParamSet gm = NewSet(kSeriesGM, kModel9, 0x0000, word);
        AlarmSetDlg dialog(gm, 1, nullptr);
        EXPECT_FALSE(Radio(&dialog, "Class8")->isEnabled());
        EXPECT_EQ(Radio(&dialog, "Class7")->isEnabled(), (word & 0x04) != 0);
        dialog.reject();
    }
}

TEST(SelectionDialogs, DiFunctionBySeries) {
    ParamSet dr = NewSet(kSeriesDR, kModel9);
    {
        // `false` selects the DR form, whose radios DI0 to DI3 each write their own number.
        DISetDlg dialog(dr, false, nullptr);
        EXPECT_EQ(dialog.objectName(), "DISetDlg");
        EXPECT_EQ(dialog.windowTitle(), "Select DI");
        EXPECT_TRUE(Radio(&dialog, "DI0")->isChecked());
        // A button shows "&&" as a single "&", because a lone "&" marks a mnemonic.
        EXPECT_EQ(Radio(&dialog, "DI3")->text(),
                  "3 (DI2 && DI1 : SV1(00) / SV2(01) / SV3(10) / SV3(11)");
        Radio(&dialog, "DI2")->click();
        dialog.show();
        SaveShot(&dialog, "di_set");
        dialog.accept();
    }
    EXPECT_EQ(dr.buffer[kDIS].value, 2);
    // The DR text for 2 runs over two lines, with the second line indented under the first.
    EXPECT_EQ(DiFunctionText(2, false), " 2 : DI1 On - PROG\n      DI1 Off - RESET");

    // The GM form offers only On and Off; Off writes 0.
    ParamSet gm = NewSet(kSeriesGM, kModel9, 0x0000, 0x0020);
    gm.buffer[kDIS].value = 3;  // any non-zero value reads as On
    DISetDlg dialog(gm, true, nullptr);
    EXPECT_EQ(dialog.objectName(), "DISetGMDlg");
    EXPECT_TRUE(Radio(&dialog, "DIOn")->isChecked());
    Radio(&dialog, "DIOff")->click();
    dialog.accept();
    EXPECT_EQ(gm.buffer[kDIS].value, 0);
    EXPECT_EQ(DiFunctionText(1, true),
              " DI On : DI2 & DI1\n     00 : SV1, 01 : SV2\n     10 : SV3, 11 : SV3");
}

// Every radio is read by its text, and the input list by its label.
TEST(SelectionDialogs, EveryChoiceIsNamedForScreenReaders) {
    // One set backs all five dialogs; none of them is accepted, so the buffer is never written.
    ParamSet set = NewSet(kSeriesDR, kModel9, 0x8000, 0x8031);
    InputSetDlg input(set, nullptr);
    OutputSetDlg output(set, nullptr);
    AlarmSetDlg alarm(set, 1, nullptr);
    DISetDlg di(set, false, nullptr);
    DISetDlg diGm(set, true, nullptr);
    // The five dialogs have different types, so an explicit list of QDialog pointers lets one loop
    // check them all.
    for (QDialog* dialog : std::initializer_list<QDialog*>{&input, &output, &alarm, &di, &diGm}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        const auto radios = dialog->findChildren<QRadioButton*>();
        EXPECT_FALSE(radios.isEmpty());
        for (QRadioButton* r : radios) {
            QString expected = r->text();
            // The accessible name is the text as displayed, with the "&&" escape collapsed to a
            // single "&".
            expected.replace("&&", "&");
            EXPECT_EQ(QAccessible::queryAccessibleInterface(r)->text(QAccessible::Name), expected);
        }
    }
    QAccessibleInterface* list =
        QAccessible::queryAccessibleInterface(input.findChild<QComboBox*>("InputType"));
    // ASSERT comes first so that front() is never called on an empty list.
    ASSERT_EQ(list->relations(QAccessible::Label).size(), 1);
    EXPECT_EQ(list->relations(QAccessible::Label).front().first->text(QAccessible::Name),
              "Input Type");
}

}  // namespace
