/*
 * Edits one level group of a parameter set in a modal dialog. The constructor copies the group's
 * store entries into the buffer (and for LEVEL 3 copies ActiveRange into PendingRange). Columns
 * describes the controls, Build creates the widgets, and Fill writes the buffer into them under
 * the filling_ guard. Typed entries, combo choices and sub-dialog choices change only the buffer,
 * through the rules engine's edit operations. OK asks for confirmation and Commit copies the
 * buffer to the store, with LEVEL 3 going through CommitInputGroup. RegisterLevelDialogs makes
 * each level a wizard step.
 */
#include "editor/level_dialogs.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "catalogue/models.h"
#include "catalogue/rules.h"
#include "editor/level_entry.h"
#include "editor/selection_dialogs.h"
#include "editor/wizard.h"
#include "ui/message_box.h"

namespace {

struct LevelInfo {
    const char* name;
    const char* title;
};

// Indexed by LevelGroupId, so the order must stay kLevel3, 2-1, 2-2, 1-1, 1-2.
constexpr LevelInfo kLevels[5] = {
    {"Level_3_Set", "LEVEL  3 : Technical Level"},
    {"Level_21_Set", "LEVEL 2-1 : Improving Level-1"},
    {"Level_22_Set", "LEVEL 2-2 : Improving Level-2"},
    {"Level_11_Set", "LEVEL 1-1 : Operating Level-1"},
    {"Level_12_Set", "LEVEL 1-2 : Operationg Level-2"},
};

const char* const kDataSetError = "Data Set Error !";

// The parameter's short name as the controller shows it ("WZ " without its blank).
QString Mnemonic(int index) {
    return QString::fromLatin1(DrParamTable[index].Mnemonic().data(),
                               static_cast<int>(DrParamTable[index].Mnemonic().size()))
        .trimmed();
}

bool IsGm(const ParamSet& set) {
    return SeriesOf(set.ModelWord) == kSeriesGM;
}

}  // namespace

LevelDialog::LevelDialog(ParamSet& set, LevelGroupId level, QWidget* parent)
    : QDialog(parent), set_(set), level_(level) {
    // The mnemonics become the object names of the fields, and the level's name becomes the
    // dialog's.
    setObjectName(kLevels[level].name);
    setWindowTitle(QString::fromStdString(TitleWithModel(kLevels[level].title, set.ModelName)));
    setModal(true);
    // The group's entries become the working copy; LEVEL 3 also works on the pending range.
    for (int i : LevelGroups[level].indices)
        set.buffer[i] = set.store[i];
    if (level == kLevel3)
        set.PendingRange = set.ActiveRange;
    Build();
    Fill();
    // Filling the combos raises their change signals; after Fill, dirty_ is cleared again so
    // merely opening the dialog counts as no change.
    dirty_ = false;
}

std::vector<std::vector<LevelDialog::Control>> LevelDialog::Columns() const {
    // limit is the field's maximum length in characters; fixed -1 means the entry's own decimals
    // are shown, while 0 or more forces that count.
    auto edit = [](int index, int limit = 6, Unit unit = Unit::None, int fixed = -1) {
        Control c;
        c.index = index;
        c.kind = Kind::Edit;
        c.limit = limit;
        c.unit = unit;
        c.fixedDecimals = fixed;
        return c;
    };
    // Times take at most five characters and take their unit label from the time unit unless told
    // otherwise.
    auto time = [](int index, Unit unit = Unit::Time) {
        Control c;
        c.index = index;
        c.kind = Kind::Time;
        c.limit = 5;
        c.unit = unit;
        return c;
    };
    // itemBase maps list positions to values: for SV.NO with base 1, item "2" at position 1 stores
    // value 2.
    auto combo = [](int index, std::vector<const char*> items, int base = 0) {
        Control c;
        c.index = index;
        c.kind = Kind::Combo;
        c.items = std::move(items);
        c.itemBase = base;
        return c;
    };
    auto button = [](int index) {
        Control c;
        c.index = index;
        c.kind = Kind::Button;
        return c;
    };
    auto text = [](int index) {
        Control c;
        c.index = index;
        c.kind = Kind::Text;
        c.unit = Unit::Input;
        return c;
    };
    const Unit in = Unit::Input;
    switch (level_) {
        case kLevel3:
            return {
                {button(kINP), combo(kUNIT, {"℃", "℉"}), edit(kFRH, 6, in), edit(kFRL, 6, in),
                 combo(kDPP, {"0", "1", "2", "3"}), edit(kSLH, 6, in), edit(kSLL, 6, in),
                 edit(kFILT, 3, Unit::None, 0), edit(kBIAS, 6, in),
                 combo(kBOUT, {"OFF", "UP", "DOWN"}), button(kOUT),
                 combo(kOACT, {"Reverse", "Direct"})},
                {edit(kCT, 4, Unit::None, 0), edit(kCTc, 4, Unit::None, 0), edit(kHYS, 6, in),
                 edit(kPO, 5, Unit::None, 1), edit(kPOc, 5, Unit::None, 1),
                 edit(kOLH, 5, Unit::None, 1), edit(kOLL, 5, Unit::None, 1),
                 edit(kRINH, 5, Unit::None, 3), edit(kRINL, 5, Unit::None, 3), text(kRSH),
                 text(kRSL), edit(kRFL, 3, Unit::None, 0), edit(kRBS, 6, in)},
            };
        case kLevel2_1:
            return {
                {button(kA1TY), button(kA2TY), button(kA3TY), edit(kA1DB), edit(kA2DB), edit(kA3DB),
                 edit(kAL1), edit(kAL2), edit(kAL3)},
                {edit(kHBA1, 2, Unit::None, 0), edit(kHBA2, 2, Unit::None, 0),
                 edit(kH1DB, 2, Unit::None, 0), edit(kH2DB, 2, Unit::None, 0),
                 combo(kRET, {"PV", "SP", "MV", "SPS"}), edit(kRETH), edit(kRETL)},
            };
        case kLevel2_2: {
            // The three PID sets side by side; ARW heads the first, AT.M ends the last.
            std::vector<std::vector<Control>> columns(3);
            columns[0].push_back(edit(kARW));
            for (int i = 47; i <= 72; ++i) {
                // Indices 47-55 go to the first column under ARW, 56-64 to the second, and 65-72
                // to the third; only 1.RP and 2.RP read in input units.
                const int set = i <= 55 ? 0 : i <= 64 ? 1 : 2;
                columns[set].push_back(edit(i, 6, (i == k1RP || i == k2RP) ? in : Unit::None));
            }
            columns[2].push_back(combo(kATM, {"STD", "LOW"}));
            return columns;
        }
        case kLevel1_1:
            return {
                {combo(kZONE, {"Off", "On"}), combo(kFUZY, {"Off", "On"}), edit(kUPRT, 6, in),
                 edit(kDNRT, 6, in), button(kDIS)},
                {combo(kSVNO, {"1", "2", "3"}, 1), edit(kSV1, 6, in), edit(kSV2, 6, in),
                 edit(kSV3, 6, in)},
            };
        case kLevel1_2: {
            std::vector<std::vector<Control>> columns = {
                {combo(kTMU, {"hh.mm", "mm.ss"}), edit(kWZ, 6, in), time(kWTM), edit(kSSV, 6, in),
                 combo(kSTC, {"SSV", "SV", "PV"}),
                 combo(kJC, {"RESET", "REPEAT", "LOCAL", "HOLD"})},
                {},
                {},
            };
            // Each program step is a set value at an even offset from kTSV1 in the middle column,
            // with its time at the next index in the right column.
            for (int i = kTSV1; i <= kTMA; i += 2) {
                columns[1].push_back(edit(i, 6, in));
                columns[2].push_back(time(i + 1));
            }
            return columns;
        }
    }
    // Reached only with a level outside the five; the dialog then holds only OK and Cancel.
    return {};
}

void LevelDialog::Build() {
    const std::vector<std::vector<Control>> columns = Columns();
    // The total count sizes the reserve below: the signal lambdas capture references into
    // controls_, which a reallocating push_back would invalidate.
    std::size_t count = 0;
    for (const auto& column : columns)
        count += column.size();
    // Every control keeps its place in this vector for the dialog's lifetime.
    controls_.reserve(count);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    layout->addLayout(grid);
    int gridColumn = 0;
    for (const auto& column : columns) {
        int row = 0;
        for (const Control& proto : column) {
            controls_.push_back(proto);
            Control& c = controls_.back();
            const QString name = Mnemonic(c.index);
            QWidget* field = nullptr;
            switch (c.kind) {
                case Kind::Edit:
                case Kind::Time: {
                    c.edit = new QLineEdit(this);
                    c.edit->setMaxLength(c.limit);
                    // Room for about nine digits plus a margin, the same for every edit.
                    c.edit->setFixedWidth(c.edit->fontMetrics().horizontalAdvance('0') * 9 + 12);
                    c.edit->setAlignment(Qt::AlignRight);
                    // The filter catches focus-out so leaving a field takes its entry, in
                    // eventFilter.
                    c.edit->installEventFilter(this);
                    connect(c.edit, &QLineEdit::editingFinished, this,
                            [this, &c] { EditFinished(c); });
                    field = c.edit;
                    break;
                }
                case Kind::Combo: {
                    c.combo = new QComboBox(this);
                    c.combo->setMinimumContentsLength(7);
                    connect(c.combo, &QComboBox::currentIndexChanged, this,
                            [this, &c](int selection) { ComboChosen(c, selection); });
                    field = c.combo;
                    break;
                }
                case Kind::Button: {
                    c.button = new QPushButton(name, this);
                    c.button->setAutoDefault(false);
                    connect(c.button, &QPushButton::clicked, this,
                            [this, &c] { ButtonClicked(c); });
                    // A button shows its current choice in a label spanning the next two grid
                    // columns, instead of having a name label.
                    c.text = new QLabel(this);
                    c.text->setObjectName(name + ".text");
                    c.text->setAccessibleName(name + " type");
                    c.text->setMinimumWidth(c.text->fontMetrics().horizontalAdvance('0') * 24);
                    field = c.button;
                    break;
                }
                case Kind::Text: {
                    c.text = new QLabel(this);
                    c.text->setMinimumWidth(c.text->fontMetrics().horizontalAdvance('0') * 9);
                    c.text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                    c.text->setFrameShape(QFrame::Panel);
                    c.text->setFrameShadow(QFrame::Sunken);
                    field = c.text;
                    break;
                }
            }
            field->setObjectName(name);
            if (c.kind != Kind::Button) {
                // The parameter's label names the field for screen readers and shortcuts.
                auto* label = new QLabel(name, this);
                label->setObjectName(name + ".label");
                label->setBuddy(field);
                field->setAccessibleName(name);
                grid->addWidget(label, row, gridColumn);
                grid->addWidget(field, row, gridColumn + 1);
            } else {
                grid->addWidget(field, row, gridColumn);
                grid->addWidget(c.text, row, gridColumn + 1, 1, 2);
            }
            // ARW gets a unit label with fixed text, which FillControl never overwrites; other
            // fields get one only when they have a unit.
            if (c.unit != Unit::None || c.index == kARW) {
                c.unitLabel = new QLabel(this);
                c.unitLabel->setObjectName(name + ".unit");
                if (c.index == kARW)
                    c.unitLabel->setText("% (AUTO=0)");
                grid->addWidget(c.unitLabel, row, gridColumn + 2);
            }
            ++row;
        }
        // Each level column spans four grid columns: label, field, unit and a 16-pixel gap. With
        // two columns, the gap goes on grid column 3 but not after the last column (8 is not below
        // 8).
        gridColumn += 4;
        if (gridColumn < static_cast<int>(columns.size()) * 4)
            grid->setColumnMinimumWidth(gridColumn - 1, 16);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OK");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("Cancel");
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &LevelDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &LevelDialog::reject);
}

QString LevelDialog::InputUnitLabel() const {
    // LEVEL 3 edits the input itself; the other levels show the input in force.
    if (level_ == kLevel3)
        return QString::fromStdString(UnitLabel(set_.buffer));
    // A zeroed buffer with only INP and UNIT from the store makes UnitLabel report the input in
    // force rather than any pending edit.
    ParamEditBuffer input{};
    input[kINP] = set_.store[kINP];
    input[kUNIT] = set_.store[kUNIT];
    return QString::fromStdString(UnitLabel(input));
}

void LevelDialog::Fill() {
    // filling_ makes EditFinished and ComboChosen ignore the signals that setText, clear and
    // setCurrentIndex raise below.
    filling_ = true;
    for (Control& c : controls_)
        FillControl(c);
    filling_ = false;
}

void LevelDialog::FillControl(Control& c) {
    const ParamEditBuffer& b = set_.buffer;
    const ParamEntry& e = b[c.index];
    bool active = e.active != 0;
    bool showInactive = false;
    if (level_ == kLevel1_2) {
        active = true;  // the program group exists only where all of it applies
    } else if (level_ == kLevel3) {
        // In LEVEL 3, FR-H and FR-L are always editable, whatever their active flag says.
        if (c.index == kFRH || c.index == kFRL)
            active = true;
        // SL-H, SL-L and DP-P show their values even while disabled.
        showInactive = c.index == kSLH || c.index == kSLL || c.index == kDPP;
    } else if (level_ == kLevel2_1 && (c.index == kA3DB || c.index == kAL3)) {
        // A3 DB and AL3 also need the third alarm type to be active.
        active = active && b[kA3TY].active != 0;
    }

    switch (c.kind) {
        case Kind::Edit:
        case Kind::Time: {
            QString text;
            if (active || showInactive) {
                if (c.kind == Kind::Time)
                    text = QString::fromStdString(FormatTime(e.value));
                else
                    text = QString::fromStdString(
                        FormatScaled(e.value, c.fixedDecimals >= 0 ? c.fixedDecimals : e.decimals));
            }
            c.edit->setMaxLength(c.limit);
            c.edit->setText(text);
            c.edit->setEnabled(active);
            // shown records what Fill wrote, so EditFinished can tell an untouched field from a
            // new entry.
            c.shown = text;
            break;
        }
        case Kind::Combo: {
            c.combo->clear();
            if (active || showInactive) {
                for (const char* item : c.items)
                    c.combo->addItem(QString::fromUtf8(item));
                const int selection = e.value - c.itemBase;
                // A value outside the list leaves no item selected: value 5 with four items gives
                // -1.
                c.combo->setCurrentIndex(selection >= 0 && selection < c.combo->count() ? selection
                                                                                        : -1);
            }
            c.combo->setEnabled(active);
            break;
        }
        case Kind::Button: {
            bool enabled = active;
            QString text;
            // The first two alarm type buttons follow presence rather than activity.
            if (c.index == kA1TY || c.index == kA2TY)
                enabled = e.present != 0;
            // The output type of the GM series comes with its option code; the indicator has
            // no output.
            if (c.index == kOUT && (IsGm(set_) || set_.ModelWord == (kSeriesVS | kModelDE100)))
                enabled = false;
            if (c.index == kINP)
                text = " " + InputTypeText(e.value);
            else if (c.index == kOUT)
                text = OutputTypeText(e.value);
            else if (c.index == kDIS)
                text = DiFunctionText(e.value, IsGm(set_));
            else
                text = AlarmTypeText(e.value);
            // The INP and OUT texts show whenever present, even with the button disabled for GM or
            // the indicator; other texts only when enabled.
            const bool shown = c.index == kINP || c.index == kOUT ? e.present != 0 : enabled;
            c.button->setEnabled(enabled);
            c.text->setText(shown ? text : QString());
            break;
        }
        case Kind::Text:
            c.text->setText(active ? QString::fromStdString(FormatScaled(e.value, e.decimals))
                                   : QString());
            break;
    }
    // Time fields take the buffer's time unit; all others take the input unit.
    if (c.unitLabel != nullptr && c.index != kARW)
        c.unitLabel->setText(c.unit == Unit::Time
                                 ? QString::fromStdString(TimeUnitLabel(set_.buffer))
                                 : InputUnitLabel());
}

bool LevelDialog::eventFilter(QObject* watched, QEvent* event) {
    // Leaving an edit takes its entry, as Return does.
    if (event->type() == QEvent::FocusOut) {
        for (Control& c : controls_) {
            if (c.edit == watched) {
                EditFinished(c);
                break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LevelDialog::Reject(const char* text) {
    ui::ShowMessage(this, MsgIcon::Error, kDataSetError, text);
}

void LevelDialog::EditFinished(Control& c) {
    // Nothing is taken while filling or closing, for non-edit controls, or when the text still
    // equals what Fill wrote.
    if (filling_ || closing_ || c.edit == nullptr || c.edit->text() == c.shown)
        return;
    const std::string text = c.edit->text().toStdString();
    // Taken once: a message box that takes the focus must not run this again.
    c.shown = c.edit->text();
    ParamEntry& e = set_.buffer[c.index];
    std::int32_t value = 0;
    // Times and values have separate validation; the ARW flag lets ValidateEntry treat that entry
    // specially.
    const EntryResult result = c.kind == Kind::Time
                                   ? ValidateTime(text, value)
                                   : ValidateEntry(text, e, c.index == kARW, value);
    // After a refused entry, Fill puts the buffer's value back into the field. dirty_ is still
    // set, so OK will ask for confirmation.
    if (result != EntryResult::Accepted) {
        Reject(EntryMessage(result));
        dirty_ = true;
        Fill();
        return;
    }
    // Range and output limits need cross-checks before they reach the buffer.
    if (level_ == kLevel3 &&
        (c.index == kFRH || c.index == kFRL || c.index == kSLH || c.index == kSLL)) {
        RangeEdit(c, value);
        return;
    }
    if (level_ == kLevel3 && (c.index == kOLH || c.index == kOLL)) {
        OutputLimitEdit(c, value);
        return;
    }
    e.value = value;
    dirty_ = true;
    Fill();
}

void LevelDialog::RangeEdit(Control& c, std::int32_t value) {
    ParamEditBuffer& b = set_.buffer;
    if (value == b[c.index].value) {
        Fill();  // the same value retyped: nothing changes
        return;
    }
    const char* refusal = nullptr;
    // The check is strict: with FR-L at 0, typing 0 for FR-H is refused.
    if (c.index == kFRH && value <= b[kFRL].value)
        refusal = "FR-H is must greater than FR-L !";
    if (c.index == kFRL && value >= b[kFRH].value)
        refusal = "FR-L is must less than FR-H !";
    if (c.index == kSLH && value <= b[kSLL].value)
        refusal = "FR-H is must greater than FR-L !";
    if (c.index == kSLL && value >= b[kSLH].value)
        refusal = "FR-L is must less than FR-H !";
    // dirty_ is set before the check, so even a refused range edit makes OK ask.
    dirty_ = true;
    if (refusal != nullptr) {
        Reject(refusal);
        Fill();
        return;
    }
    b[c.index].value = value;
    InputRange& p = set_.PendingRange;
    const bool linear = IsLinearInput(b[kINP].value);
    if (c.index == kFRH || c.index == kFRL) {
        // For sensor inputs, FR-H and FR-L are themselves the pending range. For linear inputs,
        // they are the raw range and the display range comes from SL-H and SL-L.
        if (!linear) {
            (c.index == kFRH ? p.high : p.low) = value;
        } else {
            // A new electrical range starts the display scaling over.
            b[kSLH].value = DrParamTable[kSLH].defaultValue;
            b[kSLL].value = DrParamTable[kSLL].defaultValue;
            p.high = b[kSLH].value;
            p.low = b[kSLL].value;
        }
    } else if (linear) {
        (c.index == kSLH ? p.high : p.low) = value;
    }
    // BIAS, HYS and the remote scaling follow the new pending range before Fill shows them.
    EditRangeRefresh(set_);
    Fill();
}

void LevelDialog::OutputLimitEdit(Control& c, std::int32_t value) {
    ParamEditBuffer& b = set_.buffer;
    dirty_ = true;
    // A single output needs a real band; heating/cooling types may overlap their limits.
    if (b[kOUT].value <= 3) {
        if (c.index == kOLH && value <= b[kOLL].value) {
            Reject("OL-H is must greater than OL-L !");
            Fill();
            return;
        }
        if (c.index == kOLL && value >= b[kOLH].value) {
            Reject("OL-L is must less than OL-H !");
            Fill();
            return;
        }
    }
    b[c.index].value = value;
    Fill();
}

void LevelDialog::ComboChosen(Control& c, int selection) {
    if (filling_ || selection < 0)
        return;
    ParamEntry& e = set_.buffer[c.index];
    // The value stored is the list position plus itemBase.
    const int value = selection + c.itemBase;
    // Reselecting the current item changes nothing and leaves dirty_ as it was.
    if (value == e.value)
        return;
    switch (c.index) {
        case kUNIT:
            // UNIT and DP-P are left to the rules engine, which sets the entry and its dependents;
            // RET is stored first because RetransmissionChange reads it from the buffer.
            EditUnitChange(set_, value);
            break;
        case kDPP:
            EditDecimalPointChange(set_, value);
            break;
        case kRET:
            e.value = value;
            RetransmissionChange(set_);
            break;
        default:  // BOUT, O.ACT, AT.M, ZONE, FUZY, SV.NO, TMU (labels only), STC, JC
            e.value = value;
            break;
    }
    dirty_ = true;
    Fill();
}

void LevelDialog::ButtonClicked(Control& c) {
    // Entries typed so far are taken before a choice that may reset them.
    TakePendingEdits();
    // The value before the sub-dialog is kept so a change can be detected once it closes.
    const int before = set_.buffer[c.index].value;
    switch (c.index) {
        case kINP: {
            InputSetDlg dialog(set_, this);
            dialog.exec();
            break;
        }
        case kOUT: {
            OutputSetDlg dialog(set_, this);
            dialog.exec();
            break;
        }
        case kA1TY:
        case kA2TY:
        case kA3TY: {
            // The offset from kA1TY gives the alarm number, 1 for A1.TY.
            AlarmSetDlg dialog(set_, c.index - kA1TY + 1, this);
            dialog.exec();
            break;
        }
        case kDIS: {
            DISetDlg dialog(set_, IsGm(set_), this);
            dialog.exec();
            break;
        }
        default:
            break;
    }
    Fill();
    // A choice that leaves the buffer different from the store counts as a change even when this
    // click did not alter it.
    if (set_.buffer[c.index].value != before ||
        set_.buffer[c.index].value != set_.store[c.index].value)
        dirty_ = true;
}

void LevelDialog::TakePendingEdits() {
    // Fields whose text differs from what Fill last wrote are taken as if their editing had
    // finished.
    for (Control& c : controls_)
        if (c.edit != nullptr && c.edit->text() != c.shown)
            EditFinished(c);
}

LevelDialog::~LevelDialog() {
    for (Control& c : controls_) {
        // Signals and filters of the edits and combos are cut first, so focus-out or index changes
        // raised while the base destructor deletes the children no longer reach this object's
        // handlers.
        for (QWidget* w : {static_cast<QWidget*>(c.edit), static_cast<QWidget*>(c.combo)}) {
            if (w) {
                QObject::disconnect(w, nullptr, this, nullptr);
                w->removeEventFilter(this);
            }
        }
    }
}

void LevelDialog::accept() {
    // Taking the pending edits can set dirty_, so it comes before the test.
    TakePendingEdits();
    if (!dirty_) {
        // closing_ makes the focus-out raised while closing skip EditFinished.
        closing_ = true;
        QDialog::accept();
        return;
    }
    switch (ui::AskYesNoCancel(
        this, "Parameter Change",
        "Some Parameters Will be Changed !\n\nAre You Sure to Change Parameters?")) {
        case ui::Answer::Yes:
            Commit();
            closing_ = true;
            QDialog::accept();
            return;
        // No closes the dialog as Cancel does: the store keeps its values.
        case ui::Answer::No:
            closing_ = true;
            QDialog::reject();
            return;
        default:
            return;  // Cancel: the edits stay on screen
    }
}

void LevelDialog::reject() {
    // What is still being typed is dropped with the rest of the edits.
    closing_ = true;
    QDialog::reject();
}

void LevelDialog::Commit() {
    // CommitInputGroup moves the LEVEL 3 entries and pending range to the store itself and runs
    // the follow-ups.
    if (level_ == kLevel3) {
        CommitInputGroup(set_);
        return;
    }
    // Only this group's indices are copied; the rest of the buffer is ignored.
    for (int i : LevelGroups[level_].indices)
        set_.store[i] = set_.buffer[i];
    // The reference points apply only with zone PID.
    if (level_ == kLevel1_1)
        StoreZoneActivity(set_, set_.store[kZONE].value);
}

void RegisterLevelDialogs() {
    for (int level = kLevel3; level <= kLevel1_2; ++level) {
        // Each level's step id is kStepLevel3 plus its level id. Whatever the dialog's outcome,
        // the wizard returns to the function selection.
        RegisterWizardStep(kStepLevel3 + level, [level](SettingWizard& wizard) {
            LevelDialog dialog(wizard.State().params, static_cast<LevelGroupId>(level),
                               wizard.Owner());
            dialog.exec();
            wizard.WizardStep = kStepSelectFunction;
        });
    }
}
