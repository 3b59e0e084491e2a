/*
 * Builds the modal option dialog that one wizard step opens for a controller family, and turns the
 * user's radio and combo choices into an option code and an option word. The constructor decodes
 * the stored OptionCode into the initial checks, and Chosen encodes the current checks back.
 * accept compares the two codes to decide whether to ask before ChangeOptions rewrites the
 * parameters. RE9, RO7, ZI100 and VA101 pick one entry of a fixed list, DR2/DR3 only chooses
 * heat/cool, and the GM kinds pick a control code whose entries fill the combo. Every close goes
 * through Close, which returns the wizard to function selection.
 */
#include "editor/option_dialogs.h"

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

#include "catalogue/rules.h"
#include "editor/wizard.h"
#include "ui/message_box.h"

namespace {

struct KindInfo {
    const char* name;
    const char* title;
};

// Indexed by SysOptDialog::Kind, so its order must match the enum: the constructor reads
// kKinds[kind] for the object name and the title.
constexpr KindInfo kKinds[] = {
    {"RE9SysOpt", "RE9 Option"},        {"RO7SysOpt", "RO7 Option"},
    {"DR23SysOpt", "DR2 & DR3 Option"}, {"GMSysOpt", "GM Series Option Setting"},
    {"VSSysOpt", "ZI100 Option"},       {"VASysOpt", "DE100 Option"},
};

// The control codes of the GM series name the output type the option code is ordered for.
constexpr const char* kControlCodes[13] = {
    "-00/□□ : On/Off (Relay)",
    "-01/□□ : SSR",
    "-02/□□ : Current",
    "-03/□□ : Relay",
    "-04/□□ : H/C =  SSR/SSR",
    "-05/□□ : H/C =  Current/SSR",
    "-06/□□ : H/C =  Relay/SSR",
    "-07/□□ : H/C =  SSR/Current",
    "-08/□□ : H/C =  Current/Current",
    "-09/□□ : H/C =  Relay/Current",
    "-10/□□ : H/C =  SSR/Relay",
    "-11/□□ : H/C =  Current/Relay",
    "-12/□□ : H/C =  Relay/Relay",
};
// Radio ids 0 to 12 equal the control code digit, which Chosen stores times 256.
constexpr int kGmCodes = 13;

QRadioButton* NamedRadio(const QString& text, const QString& name, QWidget* parent) {
    auto* radio = new QRadioButton(text, parent);
    radio->setObjectName(name);
    radio->setAccessibleName(text);
    return radio;
}

// A fixed option shown as text in place of radios.
QGroupBox* FixedGroup(const QString& title, const QString& text, const QString& name,
                      QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    auto* label = new QLabel(text, group);
    label->setObjectName(name);
    label->setAccessibleName(text);
    (new QVBoxLayout(group))->addWidget(label);
    return group;
}

// Checks the radio with this id; an id no radio has falls back to id 0, and if that is missing
// too, nothing is checked.
void Check(QButtonGroup* group, int id) {
    if (QAbstractButton* b = group->button(id))
        b->setChecked(true);
    else if (QAbstractButton* first = group->button(0))
        first->setChecked(true);
}

}  // namespace

SysOptDialog::SysOptDialog(SettingWizard& wizard, Kind kind)
    : QDialog(wizard.Owner()), wizard_(wizard), kind_(kind) {
    setObjectName(kKinds[kind].name);
    setWindowTitle(QString::fromUtf8(kKinds[kind].title));
    setModal(true);
    const ParamSet& set = wizard.State().params;
    const int code = set.OptionCode;
    auto* layout = new QVBoxLayout(this);

    switch (kind) {
        case kRE9:
        case kRO7:
            list_ = kind == kRE9 ? std::span<const OptionEntry>(RE9Options)
                                 : std::span<const OptionEntry>(RO7Options);
            layout->addWidget(HeatCoolGroup());
            layout->addWidget(ListGroup(list_, kind == kRE9 ? 1 : 2));
            // RE9 and RO7 keep heat/cool in the kOptionHC bit and the list position in the low
            // four bits.
            Check(heatCool_, (code & kOptionHC) ? 1 : 0);
            // A digit beyond the model's list (a damaged file) opens at "-□0".
            Check(digits_, code & 0x0F);
            break;
        case kDR23:
            layout->addWidget(HeatCoolGroup());
            layout->addWidget(FixedGroup("Option #2", QString::fromUtf8(DR23Options[0].label),
                                         "Option2Fixed", this));
            Check(heatCool_, (code & kOptionHC) ? 1 : 0);
            break;
        case kZI100:
            list_ = ZI100Options;
            layout->addWidget(HeatCoolGroup());
            layout->addWidget(ListGroup(list_, 1));
            // ZI100 shows heat/cool when the code is above 4095, that is when any bit from 12 up
            // is set, and shows list position 1 for any nonzero low four bits.
            Check(heatCool_, code > 4095 ? 1 : 0);
            Check(digits_, (code & 0x0F) != 0 ? 1 : 0);
            break;
        case kVA101:
            list_ = VA101Options;
            layout->addWidget(
                FixedGroup("Option #1", QString::fromUtf8("-0□ : None"), "Option1Fixed", this));
            layout->addWidget(ListGroup(list_, 1));
            Check(digits_, (code & 0x0F) != 0 ? 1 : 0);
            break;
        case kGM: {
            // The four GM steps share this kind; the entry list follows the model word of the
            // parameter set.
            list_ = OptionListOf(set.ModelWord);
            auto* codeGroup = new QGroupBox("Control Code (Output Type)", this);
            codeGroup->setObjectName("ControlCodeGroup");
            auto* grid = new QGridLayout(codeGroup);
            codes_ = new QButtonGroup(this);
            for (int d = 0; d < kGmCodes; ++d) {
                QRadioButton* radio =
                    NamedRadio(QString::fromUtf8(kControlCodes[d]),
                               QString("ControlCode%1").arg(d, 2, 10, QChar('0')), codeGroup);
                codes_->addButton(radio, d);
                // On/off and single outputs left, heating/cooling types right.
                if (d < 4)
                    grid->addWidget(radio, d, 0);
                else
                    grid->addWidget(radio, (d - 4) % 5, 1 + (d - 4) / 5);
            }
            layout->addWidget(codeGroup);
            const QString comboTitle = QString::fromUtf8("Option Code (-□□/...)");
            auto* comboGroup = new QGroupBox(comboTitle, this);
            comboGroup->setObjectName("OptionCodeGroup");
            gmCombo_ = new QComboBox(comboGroup);
            gmCombo_->setObjectName("OptionCode");
            gmCombo_->setAccessibleName(comboTitle);
            gmCombo_->setMaxVisibleItems(20);
            (new QVBoxLayout(comboGroup))->addWidget(gmCombo_);
            layout->addWidget(comboGroup);

            // Control code in bits 8-11; a code without a radio (damaged file) opens at 0.
            int controlCode = (code >> 8) & 0x0F;
            if (controlCode >= kGmCodes)
                controlCode = 0;
            // Never null: ids 0 to 12 were all added above, and controlCode is in that range.
            codes_->button(controlCode)->setChecked(true);
            FillGmCombo(controlCode);
            // The low byte is the index within the combo as filled for this control code, not a
            // position in the full list; an index past the end keeps the first entry.
            const int position = code & 0xFF;
            if (position < gmCombo_->count())
                gmCombo_->setCurrentIndex(position);
            // Another control code offers other entries: refill and start at the first.
            connect(codes_, &QButtonGroup::idClicked, this, [this](int d) { FillGmCombo(d); });
            break;
        }
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OK");
    ok->setAccessibleName("OK");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("Cancel");
    cancel->setAccessibleName("Cancel");
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &SysOptDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &SysOptDialog::reject);
}

// Radio id 0 is no heat/cool and id 1 is heat/cool; the ZI100 kind gets its own object names.
QGroupBox* SysOptDialog::HeatCoolGroup() {
    auto* group = new QGroupBox("Option #1", this);
    group->setObjectName("Option1Group");
    auto* box = new QVBoxLayout(group);
    heatCool_ = new QButtonGroup(this);
    const bool vs = kind_ == kZI100;
    QRadioButton* none = NamedRadio(QString::fromUtf8("-0□ : None HC Type"),
                                    vs ? "VSNoneHCType" : "NoneHCType", group);
    QRadioButton* hc =
        NamedRadio(QString::fromUtf8("-1□ : HC Type"), vs ? "VSHCType" : "HCType", group);
    heatCool_->addButton(none, 0);
    heatCool_->addButton(hc, 1);
    box->addWidget(none);
    box->addWidget(hc);
    return group;
}

QGroupBox* SysOptDialog::ListGroup(std::span<const OptionEntry> list, int columns) {
    auto* group = new QGroupBox("Option #2", this);
    group->setObjectName("Option2Group");
    auto* grid = new QGridLayout(group);
    digits_ = new QButtonGroup(this);
    // Fills column by column: 16 entries in 2 columns give 8 rows, so entry 9 lands at row 1,
    // column 1 and is named Option9, while entry 10 is named OptionA.
    const int rows = (static_cast<int>(list.size()) + columns - 1) / columns;
    for (int k = 0; k < static_cast<int>(list.size()); ++k) {
        QRadioButton* radio = NamedRadio(QString::fromUtf8(list[k].label),
                                         "Option" + QString::number(k, 16).toUpper(), group);
        digits_->addButton(radio, k);
        grid->addWidget(radio, k % rows, k / rows);
    }
    return group;
}

// Gives GmEntriesForCode room for every entry of list_, keeps only the count it returns and shows
// those entries, so gmPositions_[i] is the list position behind combo index i.
void SysOptDialog::FillGmCombo(int controlCode) {
    gmPositions_.assign(list_.size(), 0);
    const int n = GmEntriesForCode(list_, controlCode, gmPositions_.data(),
                                   static_cast<int>(gmPositions_.size()));
    gmPositions_.resize(n);
    gmCombo_->clear();
    for (int position : gmPositions_)
        gmCombo_->addItem(QString::fromUtf8(list_[position].label));
    // With no entry for this code, the combo shows nothing selected; Chosen then reads index 0 and
    // uses bits 0.
    gmCombo_->setCurrentIndex(n > 0 ? 0 : -1);
}

// Reverses the constructor's decoding. A missing group or a group with no checked radio counts as
// 0, so VA101 and GM never take heat/cool from heatCool_.
void SysOptDialog::Chosen(int& optionCode, int& optionWord) const {
    const int hc = (heatCool_ != nullptr && heatCool_->checkedId() == 1) ? kOptionHC : 0;
    const int digit = digits_ != nullptr ? std::max(0, digits_->checkedId()) : 0;
    switch (kind_) {
        case kRE9:
        case kRO7:
        case kZI100:
            optionCode = digit | hc;
            optionWord = list_[digit].bits | hc;
            return;
        case kVA101:
            optionCode = digit;
            optionWord = list_[digit].bits;
            return;
        case kDR23:
            optionCode = hc;
            optionWord = DR23Options[0].bits | hc;
            return;
        case kGM: {
            const int d = std::max(0, codes_->checkedId());
            const int p = std::max(0, gmCombo_->currentIndex());
            const int bits =
                p < static_cast<int>(gmPositions_.size()) ? list_[gmPositions_[p]].bits : 0;
            // Control code 5 with the third combo entry gives optionCode 5 x 256 + 2 = 1282, and
            // the word gets kOptionHC because codes 4 and up are heating/cooling types.
            optionCode = d * 256 + p;
            optionWord = bits | (d >= 4 ? kOptionHC : 0);
            return;
        }
    }
}

void SysOptDialog::accept() {
    ParamSet& set = wizard_.State().params;
    int code = 0, word = 0;
    Chosen(code, word);
    // Only the option code is compared; an unchanged code closes as accepted without asking or
    // writing.
    if (code == set.OptionCode) {
        Close(QDialog::Accepted);
        return;
    }
    // ZI100 warns that some parameters change, and every other kind warns that all of them do.
    const QString text = kind_ == kZI100
                             ? "Some Parameters Will be Changed !\n\nAre You Sure to Change "
                               "Parameters?"
                             : "All Parameters Will be Changed !\n\nAre You Sure to Change "
                               "Parameters?";
    switch (ui::AskYesNoCancel(this, "Parameter Change", text)) {
        case ui::Answer::Yes:
            ChangeOptions(set, code, word);
            Close(QDialog::Accepted);
            return;
        case ui::Answer::No:
            Close(QDialog::Rejected);
            return;
        default:
            return;  // Cancel: the dialog stays open with the choice as it is
    }
}

void SysOptDialog::reject() {
    Close(QDialog::Rejected);
}

// Sets the wizard back to function selection before done, so every way out of the dialog returns
// there.
void SysOptDialog::Close(int result) {
    wizard_.WizardStep = kStepSelectFunction;
    done(result);
}

// Binds each option step to a kind; the RI9, GM7, GM4 and GM23 steps all open the GM kind.
void RegisterOptionDialogs() {
    const struct {
        int step;
        SysOptDialog::Kind kind;
    } steps[] = {
        {kStepRE9Options, SysOptDialog::kRE9},     {kStepRO7Options, SysOptDialog::kRO7},
        {kStepDR23Options, SysOptDialog::kDR23},   {kStepRI9Options, SysOptDialog::kGM},
        {kStepGM7Options, SysOptDialog::kGM},      {kStepGM4Options, SysOptDialog::kGM},
        {kStepGM23Options, SysOptDialog::kGM},     {kStepZI100Options, SysOptDialog::kZI100},
        {kStepVA101Options, SysOptDialog::kVA101},
    };
    for (const auto& s : steps) {
        const SysOptDialog::Kind kind = s.kind;
        RegisterWizardStep(s.step, [kind](SettingWizard& wizard) {
            // A fresh dialog is built for each visit, so it always opens from the current
            // OptionCode; exec blocks until Close.
            SysOptDialog dialog(wizard, kind);
            dialog.exec();
        });
    }
}
