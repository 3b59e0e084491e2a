/*
 * Builds the modal selection dialogs for input type, output type, alarm type and DI function, and
 * the text lookups that show those codes elsewhere. Each dialog reads its starting choice from the
 * set's buffer in the constructor and holds the user's choice in radio groups, plus a combo box or
 * a working number. It writes back only in accept, where the input, output and alarm dialogs also
 * call their change routine, but only when the value really changed; Cancel leaves the buffer
 * untouched. The alarm dialog converts between a type number and a classification with attributes
 * through kAlarmTable, which AlarmClassOf and AlarmTypeOf read in opposite directions.
 */
#include "editor/selection_dialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "catalogue/models.h"
#include "catalogue/rules.h"

namespace {

// clang-format off
constexpr const char* kThermocouples[] = {
    "1  : K (-200∼1370℃, -300∼2500℉)",
    "2  : K (-199.9∼999.9℃, 0∼2300℉)",
    "3  : J (-199.9∼999.9℃, -300∼2300℉)",
    "4  : E (-199.9∼999.9℃, -300∼1800℉)",
    "5  : T (-199.9∼400.0℃, -300∼ 750℉)",
    "6  : R (0∼1700℃, 32∼3100℉)",
    "7  : B (0∼1800℃, 32∼3300℉)",
    "8  : S (0∼1700℃, 32∼3100℉)",
    "9  : L (-199.9∼900.0℃, -300∼1300℉)",
    "10 : N ( -200∼1300℃, -300∼2400℉)",
    "11 : U (-199.9∼400.0℃, -300∼750℉)",
    "12 : W (0∼2300℃, 32∼4200℉)",
    "13 : Platinel II (0∼1390℃, 32∼2500℉)",
};
// Codes 20 and 21; as in each input list, list position plus the group's base gives the code, so
// entries must stay in code order.
constexpr const char* kRtds[] = {
    "20 : JPt100 (-199.9∼500.0℃, -199.9∼999.9℉)",
    "21 : Pt100 (-199.9∼640.0℃, -300∼1180℉)",
};
constexpr const char* kLinear[] = {
    "30 : 1.000∼5.000 V",
    "31 : 0.00∼10.00 V",
    "32 : -10.00∼20.00 mV",
    "33 : 0.0∼100.0 mV",
};

// Indexed by output type 0-12 by OutputTypeText and the output dialog, so it keeps 13 entries in
// type order, matching kOutputTerminals row for row.
constexpr const char* kOutputTypes[] = {
    " 0 : On/Off (Relay)", " 1 : SSR", " 2 : Current", " 3 : Relay",
    " 4 : HEAT/COOL = SSR/SSR", " 5 : HEAT/COOL = Current/SSR", " 6 : HEAT/COOL = Relay/SSR",
    " 7 : HEAT/COOL = SSR/Current", " 8 : HEAT/COOL = Current/Current",
    " 9 : HEAT/COOL = Relay/Current", " 10 : HEAT/COOL = SSR/Relay",
    " 11 : HEAT/COOL = Current/Relay", " 12 : HEAT/COOL = Relay/Relay",
};

// What the two output terminals carry for each type: OUTPUT1 (RELAY1, SCR/SSR1) and OUTPUT2
// (ALM3, SCR/SSR2).
constexpr const char* kOutputTerminals[][2] = {
    {"RELAY1 (On/Off)", "-"}, {"SSR1", "-"}, {"SCR1 (Current)", "-"}, {"RELAY1", "-"},
    {"SSR1 (Heat)", "SSR2 (Cool)"}, {"SCR1 (Heat)", "SSR2 (Cool)"},
    {"RELAY1 (Heat)", "SSR2 (Cool)"}, {"SSR1 (Heat)", "SCR2 (Cool)"},
    {"SCR1 (Heat)", "SCR2 (Cool)"}, {"RELAY1 (Heat)", "SCR2 (Cool)"},
    {"SSR1 (Heat)", "ALM3 (Cool)"}, {"SCR1 (Heat)", "ALM3 (Cool)"},
    {"RELAY1 (Heat)", "ALM3 (Cool)"},
};

// Indexed by alarm type 0-22 by AlarmTypeText; the newline puts the attributes on a second line of
// the label.
constexpr const char* kAlarmTypes[] = {
    "0 : Alarm Off",
    "1 : PV High Limit\n    Energ, no_STBY",
    "2 : PV Low Limit\n    Energ, no_STBY",
    "3 : DEV High Limit\n    Energ, no_STBY",
    "4 : DEV Low Limit\n    Energ, no_STBY",
    "5 : DEV High Limit\n    Deenerg, no_STBY",
    "6 : DEV Low Limit\n    Deenerg, no_STBY",
    "7 : DEV High & Low\n    Energ, no_STBY",
    "8 : DEV within Hi&Lo\n    Energ, no_STBY",
    "9 : PV High Limit\n    Deenerg, no_STBY",
    "10 : PV Low Limit\n    Denerg, no_STBY",
    "11 : PV High Limit\n    Energ, STBY",
    "12 : PV Low Limit\n    Energ, STBY",
    "13 : DEV High Limit\n    Energ, STBY",
    "14 : DEV Low Limit\n    Energ, STBY",
    "15 : DEV High Limit\n    Deenerg, STBY",
    "16 : DEV Low Limit\n    Deenerg, STBY",
    "17 : DEV High & Low\n    Energ, STBY",
    "18 : DEV within Hi&Lo\n    Energ, STBY",
    "19 : PV High Limit\n    Deenerg, STBY",
    "20 : PV Low Limit\n    Deenerg, STBY",
    "21 : HB1",
    "22 : HB2",
};

// One entry per classification 0-8, which is both the row of kAlarmTable and the button id in the
// alarm dialog; a doubled ampersand shows as one on a radio label.
constexpr const char* kAlarmClasses[] = {
    "Alarm Off",
    "PV High Limit (1, 9, 11, 19)",
    "PV Low Limit (2, 10, 12, 20)",
    "Deviation High Limit (3, 5, 13, 15)",
    "Deviation Low Limit (4, 6, 14, 16)",
    "Deviation High && Low Limit(7, 17)",
    "Deviation Within High && Low Limit (8, 18)",
    "Heater Break Out 1 (21)",
    "Heater Break Out 2 (22)",
};

// Types of each classification by column: energized/no standby, energized/standby,
// deenergized/no standby, deenergized/standby; -1 where the classification has none.
constexpr int kAlarmTable[9][4] = {
    {0, -1, -1, -1},  {1, 11, 9, 19},   {2, 12, 10, 20}, {3, 13, 5, 15}, {4, 14, 6, 16},
    {7, 17, -1, -1},  {8, 18, -1, -1},  {21, -1, -1, -1}, {22, -1, -1, -1},
};

// Indexed by the DI.S value 0-3 through DiFunctionText, which turns the doubled ampersands into
// single ones.
constexpr const char* kDiTexts[] = {
    " DI Off",
    " 1 : DI1 On - SV2\n      DI1 Off - SV1\n      DI2 On - Auto\n      DI2 Off - Man",
    " 2 : DI1 On - PROG\n      DI1 Off - RESET",
    " 3 : DI2 && DI1\n     00 : SV1, 01 : SV2\n     10 : SV3, 11 : SV3",
};
// The GM series has only two DI states, 0 and 1.
constexpr const char* kDiGmTexts[] = {
    " DI Off",
    " DI On : DI2 && DI1\n     00 : SV1, 01 : SV2\n     10 : SV3, 11 : SV3",
};

// Labels of the non-GM DI radios, whose button ids are 0-3.
constexpr const char* kDiRadios[] = {
    "0 (Off)",
    "1 (DI1 On : SV2 / DI1 Off : SV1, DI2 On : AUTO / DI2 Off : Man)",
    "2 (DI1 On : PROG / DI1 Off : RESET)",
    "3 (DI2 && DI1 : SV1(00) / SV2(01) / SV3(10) / SV3(11)",
};
// clang-format on

// Input groups: list, first code.
struct InputGroup {
    const char* const* texts;
    int count;
    int base;
};
// Each code is base plus list position: code 21 is kRtds[1]. InputTypeText and FillList index up
// to count - 1, so each count must equal its array's length.
const InputGroup kInputGroups[3] = {
    {kThermocouples, 13, 1},
    {kRtds, 2, 20},
    {kLinear, 4, 30},
};

// Chooses the group by range alone: 30 and up is linear, 20-29 is RTD, and everything below 20,
// negative codes included, is thermocouple. The caller then checks whether that position exists in
// the group.
int GroupOfCode(int code) {
    if (code >= 30)
        return 2;
    if (code >= 20)
        return 1;
    return 0;
}

QRadioButton* NamedRadio(const QString& text, const QString& name, QWidget* parent) {
    auto* radio = new QRadioButton(text, parent);
    // The object name lets the radio be found by name; the parent given here owns it.
    radio->setObjectName(name);
    return radio;
}

// OK and Cancel at the foot of a selection dialog.
void AddOkCancel(QDialog* dialog, QBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton("OK", dialog);
    ok->setObjectName("OK");
    // OK is the default button and Cancel never becomes default on focus, so Enter always means
    // OK.
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", dialog);
    cancel->setObjectName("Cancel");
    cancel->setAutoDefault(false);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    // Both buttons go through accept and reject, so each dialog's own accept override does the
    // writing on OK.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

void Setup(QDialog* dialog, const char* name, const char* title) {
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    // Every selection dialog is modal, blocking its parent until OK or Cancel.
    dialog->setModal(true);
}

}  // namespace

// ---- Display lists ----------------------------------------------------------------------------

QString InputTypeText(int code) {
    // Scans the three groups for the one whose range holds the code; a code in a gap, such as 14
    // or 25, returns an empty string.
    for (const InputGroup& g : kInputGroups)
        if (code >= g.base && code < g.base + g.count)
            return QString::fromUtf8(g.texts[code - g.base]);
    return {};
}

QString OutputTypeText(int type) {
    // Types outside 0-12 return an empty string instead of reading past the list.
    if (type < 0 || type > 12)
        return {};
    return QString::fromUtf8(kOutputTypes[type]);
}

QString AlarmTypeText(int type) {
    if (type < 0 || type > 22)
        return {};
    return QString::fromUtf8(kAlarmTypes[type]);
}

QString DiFunctionText(int value, bool gmSeries) {
    QString text;
    if (gmSeries) {
        // Values outside 0-1 for GM, or outside 0-3 otherwise, leave the text empty, so the result
        // is empty too.
        if (value >= 0 && value <= 1)
            text = kDiGmTexts[value];
    } else if (value >= 0 && value <= 3) {
        text = kDiTexts[value];
    }
    // The stored texts double the ampersand for the label control; a plain label shows one.
    return text.replace("&&", "&");
}

bool AlarmClassOf(int type, int& classification, int& attributes) {
    // The row is the classification. Columns 2-3 set 0x10 (deenergized) and columns 1 and 3 set
    // 0x01 (standby): type 13 sits in row 3, column 1, giving classification 3 and attributes
    // 0x01.
    for (int c = 0; c < 9; ++c) {
        for (int column = 0; column < 4; ++column) {
            if (kAlarmTable[c][column] == type) {
                classification = c;
                attributes = (column >= 2 ? 0x10 : 0) | (column % 2 == 1 ? 0x01 : 0);
                return true;
            }
        }
    }
    // A type found in no cell, such as 23, returns false and leaves both outputs untouched.
    return false;
}

int AlarmTypeOf(int classification, bool deenergized, bool standby) {
    if (classification < 0 || classification > 8)
        return -1;
    // The column is formed the same way AlarmClassOf decodes it, so AlarmTypeOf(3, false, true)
    // gives 13 back; a combination with no type, such as classification 5 deenergized, returns -1.
    return kAlarmTable[classification][(deenergized ? 2 : 0) + (standby ? 1 : 0)];
}

// ---- Input type -------------------------------------------------------------------------------

InputSetDlg::InputSetDlg(ParamSet& set, QWidget* parent) : QDialog(parent), set_(set) {
    Setup(this, "InputSetDlg", "Select Input Type");
    auto* layout = new QVBoxLayout(this);
    auto* radios = new QHBoxLayout;
    // Button ids 0-2 are indexes into kInputGroups.
    groups_ = new QButtonGroup(this);
    const char* texts[3] = {"T/C", "RTD", "DCV && mV"};
    const char* names[3] = {"TC", "RTD", "DCV"};
    for (int g = 0; g < 3; ++g) {
        QRadioButton* radio = NamedRadio(texts[g], names[g], this);
        groups_->addButton(radio, g);
        radios->addWidget(radio);
    }
    radios->addStretch();
    layout->addLayout(radios);
    auto* label = new QLabel("&Input Type", this);
    list_ = new QComboBox(this);
    list_->setObjectName("InputType");
    list_->setAccessibleName("Input Type");
    list_->setMinimumContentsLength(36);
    label->setBuddy(list_);
    layout->addWidget(label);
    layout->addWidget(list_);
    AddOkCancel(this, layout);

    // Open on the group and list position of the buffer's INP; a code outside the lists
    // (a damaged file) opens at the first thermocouple.
    const int code = set.buffer[kINP].value;
    // INP 21 gives group 1 at position 1, the Pt100 row. INP 35 gives group 2 at position 5, past
    // the four linear rows, so the linear list stays on the first row that FillList set.
    const int group = GroupOfCode(code);
    groups_->button(group)->setChecked(true);
    FillList(group);
    const int position = code - kInputGroups[group].base;
    if (position >= 0 && position < kInputGroups[group].count)
        list_->setCurrentIndex(position);
    // A group click always refills the list and moves the selection back to its first row.
    connect(groups_, &QButtonGroup::idClicked, this, [this](int g) { FillList(g); });
}

void InputSetDlg::FillList(int group) {
    // The old rows are dropped so that positions always count from the group's base.
    list_->clear();
    const InputGroup& g = kInputGroups[group];
    for (int k = 0; k < g.count; ++k)
        list_->addItem(QString::fromUtf8(g.texts[k]));
    list_->setCurrentIndex(0);
}

int InputSetDlg::ChosenCode() const {
    // checkedId is -1 when no radio is checked and currentIndex is -1 when the list is empty; both
    // clamp to 0, so RTD with row 1 gives 20 + 1 = 21.
    const int group = std::max(0, groups_->checkedId());
    return kInputGroups[group].base + std::max(0, list_->currentIndex());
}

void InputSetDlg::accept() {
    const int code = ChosenCode();
    // Only a real change writes INP and runs EditInputTypeChange, so OK on the unchanged type
    // keeps the dependent parameters as they are.
    if (code != set_.buffer[kINP].value) {
        set_.buffer[kINP].value = code;
        // Also runs the output-type change with reset and the remote defaults.
        EditInputTypeChange(set_);
    }
    QDialog::accept();
}

// ---- Output type ------------------------------------------------------------------------------

OutputSetDlg::OutputSetDlg(ParamSet& set, QWidget* parent) : QDialog(parent), set_(set) {
    Setup(this, "OutputSetDlg", "Select Output Type");
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox("Output Type", this);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel("Type", box), 0, 0);
    grid->addWidget(new QLabel("OUTPUT1 (RELAY1, SCR/SSR1)", box), 0, 1);
    grid->addWidget(new QLabel("OUTPUT2 (ALM3, SCR/SSR2)", box), 0, 2);
    types_ = new QButtonGroup(this);
    // Heating/cooling types need the HC option.
    const bool hc = (set.OptionWord & 0xFFFF) >= kOptionHC;
    for (int t = 0; t <= 12; ++t) {
        QRadioButton* radio = NamedRadio(QString::number(t), QString("Out%1").arg(t), box);
        radio->setAccessibleDescription(QString::fromUtf8(kOutputTypes[t]).trimmed());
        radio->setEnabled(t < 4 || hc);
        types_->addButton(radio, t);
        // Row t + 1, because row 0 holds the column headings.
        grid->addWidget(radio, t + 1, 0);
        grid->addWidget(new QLabel(kOutputTerminals[t][0], box), t + 1, 1);
        grid->addWidget(new QLabel(kOutputTerminals[t][1], box), t + 1, 2);
    }
    layout->addWidget(box);
    AddOkCancel(this, layout);
    // A buffer value outside 0-12 has no button, so nothing is checked and OK then changes
    // nothing.
    if (QAbstractButton* b = types_->button(set.buffer[kOUT].value))
        b->setChecked(true);
}

void OutputSetDlg::accept() {
    // checkedId is -1 when no radio is checked; that, like an unchanged type, skips both the write
    // and EditOutputTypeChange.
    const int type = types_->checkedId();
    if (type >= 0 && type != set_.buffer[kOUT].value) {
        set_.buffer[kOUT].value = type;
        EditOutputTypeChange(set_, false);
    }
    QDialog::accept();
}

// ---- Alarm type -------------------------------------------------------------------------------

AlarmSetDlg::AlarmSetDlg(ParamSet& set, int alarm, QWidget* parent)
    : QDialog(parent), set_(set), alarm_(alarm) {
    Setup(this, "AlarmSetDlg", "Select Alarm Type");
    auto* layout = new QHBoxLayout(this);
    auto* classBox = new QGroupBox("Alarm Type", this);
    auto* classLayout = new QVBoxLayout(classBox);
    classes_ = new QButtonGroup(this);
    for (int c = 0; c < 9; ++c) {
        QRadioButton* radio = NamedRadio(kAlarmClasses[c], QString("Class%1").arg(c), classBox);
        classes_->addButton(radio, c);
        classLayout->addWidget(radio);
    }
    // The heater break alarms need their option; the GM series has no second one.
    if (SeriesOf(set.ModelWord) == kSeriesGM) {
        classes_->button(8)->setEnabled(false);
        // In the GM series classification 7 follows bit 0x04 of OptionWord and classification 8 is
        // always disabled.
        classes_->button(7)->setEnabled((set.OptionWord & 0x04) != 0);
    }
    layout->addWidget(classBox);

    auto* right = new QVBoxLayout;
    auto* outputBox = new QGroupBox("Output", this);
    auto* outputLayout = new QVBoxLayout(outputBox);
    // Id 1 means deenergized here, and in standby_ id 1 means standby; these are the two booleans
    // AlarmTypeOf takes.
    output_ = new QButtonGroup(this);
    output_->addButton(NamedRadio("Energized", "Energized", outputBox), 0);
    output_->addButton(NamedRadio("Deenergized", "Deenergized", outputBox), 1);
    for (QAbstractButton* b : output_->buttons())
        outputLayout->addWidget(b);
    right->addWidget(outputBox);
    auto* standbyBox = new QGroupBox("Standby", this);
    auto* standbyLayout = new QVBoxLayout(standbyBox);
    standby_ = new QButtonGroup(this);
    standby_->addButton(NamedRadio("No Standby", "NoStandby", standbyBox), 0);
    standby_->addButton(NamedRadio("Standby", "Standby", standbyBox), 1);
    for (QAbstractButton* b : standby_->buttons())
        standbyLayout->addWidget(b);
    right->addWidget(standbyBox);
    auto* numberRow = new QHBoxLayout;
    auto* numberLabel = new QLabel("Alarm Type :", this);
    number_ = new QLabel(this);
    number_->setObjectName("AlarmTypeNumber");
    number_->setAccessibleName("Alarm Type Number");
    // Reserves room for three digits for the type number.
    number_->setMinimumWidth(number_->fontMetrics().horizontalAdvance("000"));
    numberLabel->setBuddy(number_);
    numberRow->addWidget(numberLabel);
    numberRow->addWidget(number_);
    numberRow->addStretch();
    right->addLayout(numberRow);
    right->addStretch();
    AddOkCancel(this, right);
    layout->addLayout(right);

    // The type is read from the buffer at 24 + alarm, the same entry that accept writes.
    const int type = set.buffer[24 + alarm].value;
    ShowType(type);
    // Computed from the radios ShowType has just checked; a negative result falls back to 0, Alarm
    // Off.
    working_ =
        AlarmTypeOf(classes_->checkedId(), output_->checkedId() == 1, standby_->checkedId() == 1);
    if (working_ < 0)
        working_ = 0;
    // %2d pads a one-digit type with a space, e.g. " 7".
    number_->setText(QString::asprintf("%2d", working_));

    // Output and standby clicks keep the classification and only look up the new column; a
    // classification click goes through OnClassification first.
    connect(classes_, &QButtonGroup::idClicked, this, &AlarmSetDlg::OnClassification);
    connect(output_, &QButtonGroup::idClicked, this, [this] { LookUp(); });
    connect(standby_, &QButtonGroup::idClicked, this, [this] { LookUp(); });
}

void AlarmSetDlg::ShowType(int type) {
    int classification = 0, attributes = 0;
    // A type outside the table (a damaged file) opens as "Alarm Off".
    if (!AlarmClassOf(type, classification, attributes))
        classification = 0, attributes = 0;
    // classification is 0-8 here, so every button lookup finds a radio.
    classes_->button(classification)->setChecked(true);
    output_->button((attributes & 0x10) ? 1 : 0)->setChecked(true);
    standby_->button((attributes & 0x01) ? 1 : 0)->setChecked(true);
    // Off and heater break have no attributes; the high-and-low classes have no deenergized
    // form.
    const bool none = classification == 0 || classification == 7 || classification == 8;
    const bool standbyOnly = classification == 5 || classification == 6;
    // Classification 5 disables the output radios but keeps standby, so only types 7 and 17 can be
    // reached; 0, 7 and 8 disable both groups.
    for (QAbstractButton* b : output_->buttons())
        b->setEnabled(!none && !standbyOnly);
    for (QAbstractButton* b : standby_->buttons())
        b->setEnabled(!none);
}

void AlarmSetDlg::OnClassification(int classification) {
    // A new classification restarts at its energized, no-standby type, from column 0, which no row
    // leaves empty; ShowType then resets the radios and their enabled state to match.
    ShowType(AlarmTypeOf(classification, false, false));
    LookUp();
}

void AlarmSetDlg::LookUp() {
    int type =
        AlarmTypeOf(classes_->checkedId(), output_->checkedId() == 1, standby_->checkedId() == 1);
    // A combination the table lacks falls back to column 0 of the classification, which always
    // holds a type.
    if (type < 0)
        type = AlarmTypeOf(classes_->checkedId(), false, false);
    working_ = type;
    number_->setText(QString::asprintf("%2d", working_));
}

void AlarmSetDlg::accept() {
    ParamEntry& entry = set_.buffer[24 + alarm_];
    // Only a changed type is written and passed to AlarmTypeChange along with the alarm number.
    if (working_ != entry.value) {
        entry.value = working_;
        AlarmTypeChange(set_, alarm_);
    }
    QDialog::accept();
}

// ---- DI function ------------------------------------------------------------------------------

DISetDlg::DISetDlg(ParamSet& set, bool gmSeries, QWidget* parent) : QDialog(parent), set_(set) {
    // The GM form has its own object name and only two radios.
    Setup(this, gmSeries ? "DISetGMDlg" : "DISetDlg", "Select DI");
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox("DI.S", this);
    auto* boxLayout = new QVBoxLayout(box);
    radios_ = new QButtonGroup(this);
    if (gmSeries) {
        radios_->addButton(NamedRadio("Off", "DIOff", box), 0);
        radios_->addButton(
            NamedRadio("On (DI2 && DI1 : SV1(00) / SV2(01) / SV3(10) / SV3(11)", "DIOn", box), 1);
    } else {
        for (int k = 0; k < 4; ++k)
            radios_->addButton(NamedRadio(kDiRadios[k], QString("DI%1").arg(k), box), k);
    }
    for (QAbstractButton* b : radios_->buttons())
        boxLayout->addWidget(b);
    layout->addWidget(box);
    AddOkCancel(this, layout);
    int value = set.buffer[kDIS].value;
    // The GM series folds every nonzero DI.S into On (1).
    if (gmSeries)
        value = value != 0 ? 1 : 0;
    // A value without a radio, such as 5 in the non-GM form, opens on Off.
    if (QAbstractButton* b = radios_->button(value))
        b->setChecked(true);
    else
        radios_->button(0)->setChecked(true);
}

void DISetDlg::accept() {
    // Writes the checked id whether or not it changed, and calls no change routine; -1, with
    // nothing checked, leaves the buffer as it was.
    const int value = radios_->checkedId();
    if (value >= 0)
        set_.buffer[kDIS].value = value;
    QDialog::accept();
}
