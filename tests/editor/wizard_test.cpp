// The setting wizard walked as a user would, offscreen.
#include "editor/wizard.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <filesystem>

#include "base/files.h"
#include "catalogue/models.h"
#include "catalogue/param_file.h"
#include "editor/param_file_dialogs.h"
#include "editor/updownload_dialog.h"
#include "modal_script.h"
#include "shell/main_window.h"
#include "sio/memory_serial.h"
#include "support/message_recorder.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a scratch folder as the startup folder, and a shown main window whose serial
// library is in memory, so no real port is touched.
class WizardTest : public testing::Test {
  protected:
    void SetUp() override {
        // The file-dialog test expects this scratch folder to be the default folder of Open.
        SetStartupDir(dir_.string());
        MainWindow::Options options;
        // The transfer-group test casts State().serial back to this type to read what was written.
        options.serial = std::make_unique<sio::MemorySerialLibrary>();
        options.screenWidth = 1024;
        window = std::make_unique<MainWindow>(std::move(options));
        window->resize(900, 600);
        window->show();
    }
    void TearDown() override {
        // The hook installed in the file test captures locals of that test by reference, so it is
        // removed before the next test can reach it.
        SetFileDialogHook({});
        window.reset();
    }

    std::string Dir() const { return dir_.string(); }
    AppState& State() { return window->State(); }

    // Runs the wizard from `step` with the script driving its dialogs.
    void RunWizard(int step, ModalScript& script) {
        // Run returns only once the wizard ends; meanwhile each modal dialog it opens is handled
        // by the script, and Finished() reports whether every step of the script was used.
        SettingWizard wizard(State(), window.get());
        wizard.Run(step);
        EXPECT_TRUE(script.Finished()) << "the script stopped early";
    }

    // Captures message boxes instead of showing them; tests read them through Boxes() and
    // Summary().
    MessageRecorder recorder;
    std::unique_ptr<MainWindow> window;

  private:
    // Declared before dir_, so it is built first; dir_'s initializer reads its path, and member
    // order is what makes that read valid.
    ScratchDir scratch_;
    fs::path dir_ = scratch_.Path();
};

// A missing button records a failure and reads as disabled.
bool ButtonEnabled(QWidget* dialog, const char* name) {
    auto* b = dialog->findChild<QAbstractButton*>(name);
    EXPECT_NE(b, nullptr) << name;
    return b != nullptr && b->isEnabled();
}

// New runs the wizard from the series selection: DR, then RO7, then the function selection, which
// is cancelled.
TEST_F(WizardTest, NewDrSeriesRo7ReachesSelectFunctionTitledWithTheModel) {
    ModalScript script;
    script
        .On("SelectModel",
            [](QWidget* w) {
                SaveShot(w, "series_selection");
                // With no activity flag set, Upload is enabled and the VS series is not.
                EXPECT_FALSE(ButtonEnabled(w, "VSSeries"));
                EXPECT_TRUE(ButtonEnabled(w, "UploadParameter"));
                ModalScript::ClickLater(w, "DRSeries");
            })
        .On("DRModelSel",
            [](QWidget* w) {
                SaveShot(w, "dr_models");
                EXPECT_FALSE(ButtonEnabled(w, "DR4"));
                ModalScript::ClickLater(w, "RO7");
            })
        .On("SelectParaGroup", [](QWidget* w) {
            SaveShot(w, "select_function");
            ModalScript::ClickLater(w, "Cancel");
        });
    window->Action(MenuItem::New)->trigger();
    EXPECT_TRUE(script.Finished());
    // Seen() holds one "objectName|windowTitle" entry per dialog shown, in order; the last title
    // carries the model name.
    EXPECT_EQ(script.Seen(), (std::vector<QString>{"SelectModel|Series Selection",
                                                   "DRModelSel|DR Series Model Selection",
                                                   "SelectParaGroup|Select Function (RO7)"}));
    // The set outlives the wizard.
    EXPECT_EQ(State().params.ModelWord, 0x102);
    EXPECT_EQ(State().params.OptionWord, 0x10);
    EXPECT_EQ(State().params.ModelName, "RO7");
    EXPECT_EQ(State().params.InputType, 1);
}

// GM7, then Back from the function selection: the GM model dialog reopens with only the series bit
// (0x200), and Back from there clears the model word to 0.
TEST_F(WizardTest, BackFromAGmSetReturnsToTheGmModelDialogWithNoModelBit) {
    int modelWordInGmDialog = -1;
    ModalScript script;
    script.Click("SelectModel", "GMSeries")
        .Click("GMModelSel", "GM7")
        .Click("SelectParaGroup", "Back")
        .On("GMModelSel",
            [&](QWidget* w) {
                modelWordInGmDialog = State().params.ModelWord;
                ModalScript::ClickLater(w, "Back");
            })
        .Click("SelectModel", "Cancel");
    RunWizard(kStepSeries, script);
    EXPECT_EQ(modelWordInGmDialog, 0x200);
    EXPECT_EQ(script.Seen()[2], "SelectParaGroup|Select Function (GM7)");
    EXPECT_EQ(State().params.ModelWord, 0);
}

// Back from the function selection opens the model dialog of the set's series (with only the
// series bit set); Back there returns to the series selection, clearing the model (and, for
// DR, the options).
TEST_F(WizardTest, BackLeadsToTheModelDialogOfTheSeriesAndThenToTheSeriesSelection) {
    // `modelDialog` is the Seen() entry expected for the model dialog, and `clearsOptions` says
    // whether Back to the series selection zeroes OptionWord.
    struct Case {
        int series;  // 0: no model chosen
        int model;
        const char* modelDialog;  // "objectName|title"; empty: straight to the series selection
        bool clearsOptions;
    };
    const Case cases[] = {
        {kSeriesDR, kModel9, "DRModelSel|DR Series Model Selection", true},
        {kSeriesGM, kModel4, "GMModelSel|GM Series Model Selection", false},
        {kSeriesVS, kModelZI100, "VSModelSel|ZI100 Series Model Section", false},
        {0, 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modelDialog);
        // The fixture's own set is reset, so no case inherits the previous case's model.
        ParamSet& set = State().params;
        set = ParamSet{};
        if (c.series != 0) {
            ChooseSeries(set, c.series);
            ASSERT_TRUE(ChooseModel(set, c.model));
        }
        // The marker 0x33 shows whether Back clears the options; only the DR case expects 0.
        set.OptionWord = 0x33;
        // The part before '|' is the object name the script waits for; the empty case yields an
        // empty name and gets no handler.
        const QString dialog = QString(c.modelDialog).section('|', 0, 0);
        int wordInModelDialog = -1;
        int wordAfterBack = -1;
        int optionsAfterBack = -1;
        ModalScript script;
        script.Click("SelectParaGroup", "Back");
        if (!dialog.isEmpty()) {
            script.On(dialog, [&](QWidget* w) {
                wordInModelDialog = set.ModelWord;
                ModalScript::ClickLater(w, "Back");
            });
        }
        script.On("SelectModel", [&](QWidget* w) {
            wordAfterBack = set.ModelWord;
            optionsAfterBack = set.OptionWord;
            ModalScript::ClickLater(w, "Cancel");
        });
        // Starting at the function selection, the first dialog is always SelectParaGroup, which
        // takes the Back click queued above.
        RunWizard(kStepSelectFunction, script);
        // The first entry, the function selection itself, is dropped so that only what Back leads
        // to is compared.
        std::vector<QString> seen(script.Seen().begin() + 1, script.Seen().end());
        std::vector<QString> expected;
        if (!dialog.isEmpty())
            expected.push_back(c.modelDialog);
        expected.push_back("SelectModel|Series Selection");
        EXPECT_EQ(seen, expected);
        if (!dialog.isEmpty()) {
            // Inside the model dialog the model word equals the series constant alone, with no
            // model bits set.
            EXPECT_EQ(wordInModelDialog, c.series);
        }
        EXPECT_EQ(wordAfterBack, 0);
        EXPECT_EQ(optionsAfterBack, c.clearsOptions ? 0 : 0x33);
    }
}

// A step "Dialog:Button" clicks that button to move on; the bare last name is the dialog to close,
// once with Cancel and once with Escape.
TEST_F(WizardTest, EscapeAndCancelEndTheWizardFromEveryDialog) {
    const std::vector<std::vector<QString>> walks = {
        {"SelectModel"},
        {"SelectModel:DRSeries", "DRModelSel"},
        {"SelectModel:GMSeries", "GMModelSel:RI9", "SelectParaGroup"},
    };
    for (const auto& walk : walks) {
        for (bool escape : {false, true}) {
            ModalScript script;
            for (const QString& step : walk) {
                const QStringList parts = step.split(':');
                if (parts.size() == 2) {
                    script.Click(parts[0], parts[1]);
                } else if (escape) {
                    script.On(parts[0], [](QWidget* w) {
                        // Escape is sent from a zero-delay timer owned by the dialog, so the key
                        // arrives through the event loop after the handler has returned.
                        QTimer::singleShot(0, w, [w] { QTest::keyClick(w, Qt::Key_Escape); });
                    });
                } else {
                    script.Click(parts[0], "Cancel");
                }
            }
            // RunWizard's Finished() check shows that the wizard returned right after the closed
            // dialog, with no further dialog shown.
            RunWizard(kStepSeries, script);
        }
    }
}

TEST_F(WizardTest, SelectFunctionEnablesItsButtonsByModelAndActivity) {
    struct Case {
        int series;
        int model;
        // Mapped onto the three activity flags below; an empty string sets none of them.
        const char* activity;  // flag set while the dialog opens
        bool transfer;
        bool level12;
    };
    // Transfer is enabled for DR9, GM7 and GM3 with no activity, and disabled for DR3, DR2 and
    // whenever an activity runs; LEVEL 1-2 is enabled in every DR case and in no GM case.
    const Case cases[] = {
        {kSeriesDR, kModel9, "", true, true},        {kSeriesDR, kModel3, "", false, true},
        {kSeriesDR, kModel2, "", false, true},       {kSeriesGM, kModel7, "", true, false},
        {kSeriesGM, kModel3, "", true, false},       {kSeriesDR, kModel9, "multidrop", false, true},
        {kSeriesGM, kModel4, "trend", false, false}, {kSeriesDR, kModel7, "single", false, true},
    };
    // A level dialog of a later stage, standing in so that the LEVEL 1-2 rule can be seen.
    RegisterWizardStep(kStepLevel12, [](SettingWizard& w) { w.WizardStep = kStepSelectFunction; });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.series) + "/" + std::to_string(c.model) + " " + c.activity);
        ChooseSeries(State().params, c.series);
        ASSERT_TRUE(ChooseModel(State().params, c.model));
        ActivityFlags& flags = State().flags;
        const std::string activity = c.activity;
        flags.MultidropActive = activity == "multidrop";
        flags.TrendActive = activity == "trend";
        flags.SingleRun = activity == "single";
        ModalScript script;
        script.On("SelectParaGroup", [&](QWidget* w) {
            EXPECT_EQ(ButtonEnabled(w, "UploadDownload"), c.transfer);
            EXPECT_EQ(ButtonEnabled(w, "Level12"), c.level12);
            // Dialogs of later stages that are not there: their buttons cannot be pressed.
            EXPECT_FALSE(ButtonEnabled(w, "Level3"));
            EXPECT_FALSE(ButtonEnabled(w, "AssignOption"));
            EXPECT_FALSE(ButtonEnabled(w, "PrintParameter"));
            EXPECT_TRUE(ButtonEnabled(w, "OpenFile"));
            EXPECT_TRUE(ButtonEnabled(w, "SaveFile"));
            ModalScript::ClickLater(w, "Cancel");
        });
        RunWizard(kStepSelectFunction, script);
        // The flags are cleared so that the next case starts with no activity.
        flags.MultidropActive = 0;
        flags.TrendActive = 0;
        flags.SingleRun = 0;
    }
    RegisterWizardStep(kStepLevel12, nullptr);
}

TEST_F(WizardTest, SeriesSelectionUploadIsBarredWhileAnotherActivityUsesThePort) {
    // Pointers to the atomic flag members let one loop raise each flag in turn; the nullptr entry
    // is the run with no activity.
    std::atomic<int> ActivityFlags::*const activities[] = {nullptr, &ActivityFlags::MultidropActive,
                                                           &ActivityFlags::TrendActive,
                                                           &ActivityFlags::SingleRun};
    for (auto flag : activities) {
        if (flag)
            (State().flags.*flag) = 1;
        bool enabled = false;
        ModalScript script;
        script.On("SelectModel", [&](QWidget* w) {
            enabled = ButtonEnabled(w, "UploadParameter");
            ModalScript::ClickLater(w, "Cancel");
        });
        RunWizard(kStepSeries, script);
        // Upload is enabled only in the nullptr pass.
        EXPECT_EQ(enabled, flag == nullptr);
        if (flag)
            (State().flags.*flag) = 0;
    }
}

// Each model word maps to the step of its option dialog: 0x104 and 0x108 share the DR23 dialog,
// and 0x204 and 0x208 share the GM23 one; 0x110, 0x000, 0x100 and 0x220 go straight to the
// function selection.
TEST_F(WizardTest, OptionStepPicksTheDialogOfTheModel) {
    const std::pair<int, int> cases[] = {
        {0x101, kStepRE9Options},     {0x102, kStepRO7Options},     {0x104, kStepDR23Options},
        {0x108, kStepDR23Options},    {0x110, kStepSelectFunction}, {0x201, kStepRI9Options},
        {0x202, kStepGM7Options},     {0x210, kStepGM4Options},     {0x204, kStepGM23Options},
        {0x208, kStepGM23Options},    {0x401, kStepZI100Options},   {0x402, kStepVA101Options},
        {0x000, kStepSelectFunction}, {0x100, kStepSelectFunction}, {0x220, kStepSelectFunction},
    };
    for (const auto& [word, step] : cases)
        EXPECT_EQ(NextOptionStep(word), step) << word;
}

// ---- UpDownLoadDlg ------------------------------------------------------------------------

QLineEdit* AddressBox(UpDownLoadDlg& d) {
    return d.findChild<QLineEdit*>("Address");
}
QCheckBox* Box(UpDownLoadDlg& d, const char* name) {
    return d.findChild<QCheckBox*>(name);
}
// The five group boxes in dialog order; only ProgramGroup depends on the series.
const char* kBoxes[] = {"InputOutputRemote", "HeaterAlarmTransfer", "AutoTuningPID",
                        "ControlSetValue", "ProgramGroup"};

// UpLoad from the menu runs only the upload: Download stays disabled, so every group box does too.
TEST_F(WizardTest, TransferDialogFromTheMenuCannotChooseDownload) {
    ModalScript script;
    script.On("UpDownLoadDlg", [](QWidget* w) {
        SaveShot(w, "updownload_from_menu");
        EXPECT_FALSE(w->findChild<QRadioButton*>("Download")->isEnabled());
        EXPECT_TRUE(w->findChild<QRadioButton*>("Upload")->isChecked());
        for (const char* name : kBoxes)
            EXPECT_FALSE(w->findChild<QCheckBox*>(name)->isEnabled());
        ModalScript::ClickLater(w, "Cancel");
    });
    window->Action(MenuItem::UpLoad)->trigger();
    EXPECT_TRUE(script.Finished());
    // Cancel closes the dialog without raising any message.
    EXPECT_TRUE(recorder.Boxes().empty());
}

// The transfer dialog as the wizard opens it: Download only from the function selection, and
// no program group for a GM set there.
TEST_F(WizardTest, TransferDialogOfTheWizardFollowsItsPlaceAndTheSeries) {
    struct Case {
        const char* what;
        int series;  // 0: opened from the series selection
        int model;
        bool download;
        bool programGroup;
    };
    const Case cases[] = {
        {"series selection", 0, 0, false, false},
        {"function selection, DR set", kSeriesDR, kModel9, true, true},
        {"function selection, GM set", kSeriesGM, kModel7, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each flag starts at the opposite of its expected value, so a handler that never runs
        // fails all three checks.
        bool downloadEnabled = !c.download;
        bool programEnabled = !c.programGroup;
        bool programChecked = !c.programGroup;
        auto inspect = [&](QWidget* w) {
            auto* download = w->findChild<QRadioButton*>("Download");
            downloadEnabled = download->isEnabled();
            // Download is clicked only when it is enabled; otherwise the program group is read
            // while Upload is still in force.
            if (downloadEnabled)
                download->click();
            auto* program = w->findChild<QCheckBox*>("ProgramGroup");
            programEnabled = program->isEnabled();
            programChecked = program->isChecked();
            ModalScript::ClickLater(w, "Cancel");
        };
        ModalScript script;
        // A series of 0 means the dialog is opened with UploadParameter from the series selection,
        // and the wizard is then cancelled there.
        if (c.series == 0) {
            script.Click("SelectModel", "UploadParameter")
                .On("UpDownLoadDlg", inspect)
                .Click("SelectModel", "Cancel");
            RunWizard(kStepSeries, script);
        } else {
            ChooseSeries(State().params, c.series);
            ASSERT_TRUE(ChooseModel(State().params, c.model));
            script.Click("SelectParaGroup", "UploadDownload")
                .On("UpDownLoadDlg", inspect)
                .Click("SelectParaGroup", "Cancel");
            RunWizard(kStepSelectFunction, script);
        }
        EXPECT_EQ(downloadEnabled, c.download);
        EXPECT_EQ(programEnabled, c.programGroup);
        EXPECT_EQ(programChecked, c.programGroup);
    }
    EXPECT_TRUE(recorder.Boxes().empty());
}

TEST_F(WizardTest, AddressOutsideOneToNinetyNineKeepsTheDialogOpen) {
    struct Case {
        const char* typed;
        const char* shown;
        bool legal;
    };
    // Empty, "0" and "00" are refused; "100" keeps only "10", and the letter in "7x" is dropped.
    const Case cases[] = {
        {"", "", false},
        {"0", "0", false},
        {"00", "00", false},
        // A third digit cannot be typed.
        {"100", "10", true},
        {"1", "1", true},
        {"99", "99", true},
        {"7x", "7", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        recorder.Clear();
        UpDownLoadDlg dialog(window.get(), true, false);
        dialog.show();
        // Typed key by key, so the shown text is whatever the field let through.
        QTest::keyClicks(AddressBox(dialog), c.typed);
        EXPECT_EQ(AddressBox(dialog)->text(), c.shown);
        dialog.findChild<QAbstractButton*>("OK")->click();
        // A legal address closes the dialog in Upload mode, and the address is the number shown
        // ("100" gives 10).
        if (c.legal) {
            EXPECT_TRUE(recorder.Boxes().empty());
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.TransferMode(), kTransferUpload);
            EXPECT_EQ(dialog.TargetAddress(), QString(c.shown).toInt());
        } else {
            // An illegal address raises exactly one error box and leaves the dialog open; the
            // ASSERT keeps Boxes()[0] in range.
            ASSERT_EQ(recorder.Summary(),
                      std::vector<QString>{"Data Set Error !|Illegal Address Set !"});
            EXPECT_EQ(recorder.Boxes()[0].icon, MsgIcon::Error);
            EXPECT_TRUE(dialog.isVisible());
        }
    }
}

TEST_F(WizardTest, DownloadChoiceChecksTheGroupsAndAGmSetHasNoProgramGroup) {
    for (bool gm : {false, true}) {
        SCOPED_TRACE(gm ? "GM" : "DR");
        // The third argument is the GM flag, which disables and clears ProgramGroup.
        UpDownLoadDlg dialog(window.get(), true, gm);
        dialog.show();
        QTest::keyClicks(AddressBox(dialog), "12");
        dialog.findChild<QRadioButton*>("Download")->click();
        SaveShot(&dialog, gm ? "updownload_download_gm" : "updownload_download_dr");
        for (const char* name : kBoxes) {
            const bool program = std::string(name) == "ProgramGroup";
            EXPECT_EQ(Box(dialog, name)->isEnabled(), !(gm && program)) << name;
            EXPECT_EQ(Box(dialog, name)->isChecked(), !(gm && program)) << name;
        }
        // Back to Upload: every box is cleared and disabled.
        dialog.findChild<QRadioButton*>("Upload")->click();
        for (const char* name : kBoxes) {
            EXPECT_FALSE(Box(dialog, name)->isEnabled()) << name;
            EXPECT_FALSE(Box(dialog, name)->isChecked()) << name;
        }
        // Switching back to Download checks the enabled boxes again, and then AutoTuningPID is
        // unchecked.
        dialog.findChild<QRadioButton*>("Download")->click();
        Box(dialog, "AutoTuningPID")->click();
        dialog.findChild<QAbstractButton*>("OK")->click();
        EXPECT_EQ(dialog.TransferMode(), kTransferDownload);
        EXPECT_EQ(dialog.TargetAddress(), 12);
        // The result lacks 4, the value that goes with the unchecked AutoTuningPID box, and for GM
        // it also lacks 16, the program group.
        EXPECT_EQ(dialog.TransferGroups(), gm ? 1 | 2 | 8 : 1 | 2 | 8 | 16);
    }
}

// Download checks every box, and one click on each unchecks them all (DR9 has the program group);
// OK then closes with nothing written and no message.
TEST_F(WizardTest, UncheckingEveryGroupClosesWithoutATransfer) {
    ChooseSeries(State().params, kSeriesDR);
    ASSERT_TRUE(ChooseModel(State().params, kModel9));
    // ASSERT before any use of the pointer: the fixture's in-memory library must be what
    // State().serial holds.
    auto* serial = dynamic_cast<sio::MemorySerialLibrary*>(State().serial.get());
    ASSERT_NE(serial, nullptr);
    ModalScript script;
    script.Click("SelectParaGroup", "UploadDownload")
        .On("UpDownLoadDlg",
            [](QWidget* w) {
                QTest::keyClicks(w->findChild<QLineEdit*>("Address"), "1");
                w->findChild<QRadioButton*>("Download")->click();
                for (const char* name : kBoxes)
                    w->findChild<QCheckBox*>(name)->click();
                ModalScript::ClickLater(w, "OK");
            })
        .Click("SelectParaGroup", "Cancel");
    RunWizard(kStepSelectFunction, script);
    EXPECT_TRUE(serial->Written().empty());
    EXPECT_TRUE(recorder.Boxes().empty());
}

// ---- Parameter files ----------------------------------------------------------------------

TEST_F(WizardTest, ParameterFilesOpenAndSaveInTheFolderOfTheModel) {
    // A GM3 set saved in the startup folder.
    ParamSet gm3;
    ChooseSeries(gm3, kSeriesGM);
    ASSERT_TRUE(ChooseModel(gm3, kModel3));
    // An SV1 of 321 marks the set, so the loaded copy can be told apart from a default one.
    gm3.store[kSV1].value = 321;
    const std::string gm3Path = JoinPath(Dir(), "gm3.PAR");
    ASSERT_TRUE(SaveParamFile(gm3, gm3Path));
    // A file one byte short.
    Bytes image = ParamFileImage(gm3);
    // One byte short of a full image, which Open must refuse.
    image.pop_back();
    const std::string shortPath = JoinPath(Dir(), "short.PAR");
    ASSERT_TRUE(WriteFileAtomically(shortPath, image));

    // The hook records each request and answers in turn: open gm3.PAR, save to
    // GMSeries/GM23/x.PAR, then open short.PAR.
    std::vector<FileDialogRequest> requests;
    std::deque<QString> answers = {QString::fromStdString(gm3Path),
                                   QString::fromStdString(JoinPath(Dir(), "GMSeries/GM23/x.PAR")),
                                   QString::fromStdString(shortPath)};
    SetFileDialogHook([&](const FileDialogRequest& r) {
        requests.push_back(r);
        // Three answers for three requests; the ASSERT on the request count below checks that no
        // fourth was made.
        const QString answer = answers.front();
        answers.pop_front();
        return answer;
    });
    ParamSet inSelectFunction;
    ModalScript script;
    script
        .On("SelectParaGroup",
            [&](QWidget* w) {
                inSelectFunction = State().params;
                ModalScript::ClickLater(w, "SaveFile");
            })
        .Click("SelectParaGroup", "OpenFile")
        .Click("SelectParaGroup", "Cancel");
    // Open asks for a file first and then starts the wizard at the function selection with the
    // loaded set.
    window->Action(MenuItem::Open)->trigger();
    EXPECT_TRUE(script.Finished());

    ASSERT_EQ(requests.size(), 3u);
    // cleanPath puts the scratch path into the form the dialog folders are compared in.
    const QString startup = QDir::cleanPath(QString::fromStdString(Dir()));
    EXPECT_FALSE(requests[0].save);
    EXPECT_EQ(requests[0].title, "Open Parameter File");
    EXPECT_EQ(requests[0].filter, "Register File (*.PAR)");
    EXPECT_EQ(requests[0].defaultSuffix, "PAR");
    EXPECT_EQ(requests[0].folder, startup);
    EXPECT_TRUE(requests[1].save);
    EXPECT_EQ(requests[1].title, "Save Parameter File");
    // Once the GM3 set is loaded, the Save dialog opens in the model's folder under the startup
    // folder, before any file has been saved there.
    EXPECT_EQ(requests[1].folder, startup + "/GMSeries/GM23");
    EXPECT_EQ(requests[2].folder, startup + "/GMSeries/GM23");

    // The loaded set came with its derived state; the saved file is a full image.
    EXPECT_EQ(inSelectFunction.ModelWord, 0x204);
    // Loading fills in the derived model word and index, not just the stored values.
    EXPECT_EQ(inSelectFunction.ModelIndex, 8);
    EXPECT_EQ(inSelectFunction.store[kSV1].value, 321);
    EXPECT_EQ(FileSize(JoinPath(Dir(), "GMSeries/GM23/x.PAR")), std::optional<std::uint64_t>(2508));
    // The short file was refused and the set stayed as it was.
    EXPECT_EQ(recorder.Summary(), std::vector<QString>{"File Open Error !|Could Not Open File !"});
    // The refused open leaves the state's store equal to the set loaded from gm3.PAR.
    EXPECT_EQ(State().params.store, inSelectFunction.store);
}

// An empty answer cancels Open, and no wizard dialog appears.
TEST_F(WizardTest, ACancelledOpenFromTheMenuStartsNoWizard) {
    SetFileDialogHook([](const FileDialogRequest&) { return QString(); });
    ModalScript script;  // no dialog may appear
    window->Action(MenuItem::Open)->trigger();
    EXPECT_TRUE(script.Seen().empty());
}

}  // namespace
