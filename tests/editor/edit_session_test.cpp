// A whole edit session as a technician makes it: a new RE9 set, a linear input scaled in
// LEVEL 3, a new alarm type in LEVEL 2-1, the set saved, downloaded into a simulated RE9 and
// uploaded back. The set read back must be the set that was composed.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

#include "base/files.h"
#include "catalogue/factory.h"
#include "catalogue/models.h"
#include "catalogue/param_file.h"
#include "controller_sim.h"
#include "editor/level_dialogs.h"
#include "editor/param_file_dialogs.h"
#include "editor/transfer_runner.h"
#include "modal_script.h"
#include "shell/main_window.h"
#include "support/message_recorder.h"
#include "support/scratch_dir.h"
#include "transfer/download.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// `selectAll` makes the typed text replace the field's contents. `editingFinished` is emitted by
// hand because `keyClicks` presses no Return and moves no focus. A failed `ASSERT` returns only
// from this helper.
void Type(QWidget* dialog, const char* field, const char* text) {
    auto* e = dialog->findChild<QLineEdit*>(field);
    ASSERT_NE(e, nullptr) << field;
    e->selectAll();
    QTest::keyClicks(e, text);
    emit e->editingFinished();
}

// The action for the transfer dialog: it types address 1, the number the simulated controller is
// added with. It clicks Download only for a download; otherwise it confirms the dialog as is,
// which the session uses as the upload.
ModalScript::Action Transfer(bool download) {
    return [download](QWidget* w) {
        QTest::keyClicks(w->findChild<QLineEdit*>("Address"), "1");
        if (download)
            w->findChild<QAbstractButton*>("Download")->click();
        ModalScript::ClickLater(w, "OK");
    };
}

TEST(EditSession, ComposedSetSurvivesFileDownloadAndUpload) {
    ScratchDir scratch;
    const fs::path dir = scratch.Path();
    SetStartupDir(dir.string());
    sim::SimulatorOptions options;
    options.tickMs = 0;
    sim::Simulator simulator(options);
    // Each simulated controller starts from the factory registers for the identification it
    // reports, so an upload returns factory values wherever the download wrote nothing.
    simulator.SetInitialRegisters([](const sim::ControllerSpec& spec) {
        ConnectedModel id;
        DecodeIdentification("01WHO,OK," + sim::IdentificationText(spec), id);
        return FactoryRegisters(id.modelWord, id.optionWord, id.optionCode);
    });
    std::string error;
    ASSERT_TRUE(simulator.Start((dir / "COM1").string(), &error)) << error;
    ASSERT_TRUE(simulator.AddController({1, "RE9", 0, 0x31}));
    // Shortens the pause after the input type is downloaded; it is restored before the test ends.
    SetDownloadInputTypePause(100ms);
    RegisterLevelDialogs();
    MessageRecorder recorder;
    const std::string parPath = (dir / "DRSeries" / "RE9" / "SESSION.PAR").string();
    // Every file dialog answers with the same path, so the save writes `SESSION.PAR` and the test
    // can load it afterwards.
    SetFileDialogHook([&](const FileDialogRequest&) { return QString::fromStdString(parPath); });
    auto window = std::make_unique<MainWindow>(MainWindow::Options{});
    window->resize(1000, 700);
    window->show();
    // The window must have opened the simulator's port before any transfer can run.
    ASSERT_TRUE(window->State().link.PortOpen());

    ParamSet composed;
    ModalScript script;
    // Steps are matched in the order the dialogs open; a dialog out of sequence leaves the script
    // unfinished.
    script.Click("SelectModel", "DRSeries")
        .Click("DRModelSel", "RE9")
        .Click("SelectParaGroup", "Level3")
        .On("Level_3_Set", [](QWidget* w) { ModalScript::ClickLater(w, "INP"); })
        .On("InputSetDlg",
            [](QWidget* w) {
                w->findChild<QRadioButton*>("DCV")->click();
                ModalScript::ClickLater(w, "OK");  // 30 : 1.000∼5.000 V
            })
        .OnceReady(
            "Level_3_Set",
            [](QWidget* w) { return w->findChild<QLineEdit*>("FR-H")->text() == "5.000"; },
            [](QWidget* w) {
                // Index 2 selects two decimals, so "50.00" is stored as 5000 and "-10.00" as
                // -1000.
                w->findChild<QComboBox*>("DP-P")->setCurrentIndex(2);
                Type(w, "SL-H", "50.00");
                Type(w, "SL-L", "-10.00");
                Type(w, "FILT", "12");
                SaveShot(w, "session_level3");
                ModalScript::ClickLater(w, "OK");
            })
        .Click("SelectParaGroup", "Level21")
        .On("Level_21_Set", [](QWidget* w) { ModalScript::ClickLater(w, "A2TY"); })
        .On("AlarmSetDlg",
            [](QWidget* w) {
                w->findChild<QRadioButton*>("Class3")->click();
                ModalScript::ClickLater(w, "OK");  // deviation high limit, type 3
            })
        .OnceReady(
            "Level_21_Set",
            [](QWidget* w) { return w->findChild<QLineEdit*>("AL-2")->text() == "0.00"; },
            [](QWidget* w) {
                Type(w, "AL-2", "5.00");
                ModalScript::ClickLater(w, "OK");
            })
        .Click("SelectParaGroup", "SaveFile")
        .On("SelectParaGroup",
            [&](QWidget* w) {
                // The snapshot is taken after the save and before the download, so it is the set
                // the file and the controller should hold.
                composed = window->State().params;
                ModalScript::ClickLater(w, "UploadDownload");
            })
        .On("UpDownLoadDlg", Transfer(true))
        .Click("SelectParaGroup", "UploadDownload")
        .On("UpDownLoadDlg", Transfer(false))
        .Click("SelectParaGroup", "Cancel");
    // Starts the session; the scripted modal dialogs run inside this call.
    window->Action(MenuItem::New)->trigger();
    // Fails if any scripted step was never reached.
    EXPECT_TRUE(script.Finished());

    // What the dialogs composed.
    EXPECT_EQ(composed.InputType, 30);
    EXPECT_EQ(composed.store[kDPP].value, 2);
    EXPECT_EQ(composed.store[kSLH].value, 5000);
    EXPECT_EQ(composed.store[kSLL].value, -1000);
    EXPECT_EQ(composed.store[kFILT].value, 12);
    EXPECT_EQ(composed.ActiveRange.high, 5000);
    EXPECT_EQ(composed.ActiveRange.decimals, 2);
    EXPECT_EQ(composed.store[kA2TY].value, 3);
    EXPECT_EQ(composed.store[kAL2].value, 500);
    EXPECT_EQ(composed.store[kSV1].high, 5000) << "LEVEL 1-1 follows the new scaling";
    EXPECT_EQ(composed.store[kSV1].decimals, 2);

    std::vector<QString> titles;
    for (const ui::MessageRequest& r : recorder.Boxes())
        titles.push_back(r.title);
    // The message boxes must appear exactly in this order and number.
    EXPECT_EQ(titles, (std::vector<QString>{"Parameter Change", "Parameter Change", "DownLoad OK",
                                            "UpLoad OK"}));

    // The file, and the controller read back, hold the same set.
    ParamSet loaded;
    ASSERT_TRUE(LoadParamFile(loaded, parPath));
    const ParamSet& uploaded = window->State().params;
    for (int i = 0; i < kParamCount; ++i) {
        SCOPED_TRACE(std::string(DrParamTable[i].Mnemonic()));
        EXPECT_EQ(loaded.store[i], composed.store[i]);
        // The controller answers for every register; only the parameters of the model and its
        // options belong to the set.
        EXPECT_EQ(uploaded.store[i].present, composed.store[i].present);
        if (composed.store[i].present) {
            EXPECT_EQ(uploaded.store[i], composed.store[i]);
        }
    }
    EXPECT_EQ(uploaded.ActiveRange, composed.ActiveRange);
    EXPECT_EQ(loaded.ActiveRange, composed.ActiveRange);
    EXPECT_EQ(uploaded.InputType, 30);
    EXPECT_EQ(uploaded.OptionWord, composed.OptionWord);

    // The window is destroyed first, while the file hook and the simulator still exist; the hook
    // and the pause are then reset so later tests see the defaults.
    window.reset();
    SetFileDialogHook({});
    SetDownloadInputTypePause(kInputTypePause);
    simulator.Stop();
}

}  // namespace
