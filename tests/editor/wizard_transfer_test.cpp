// setting-tool's upload and download from the menu and the wizard, against the controller
// simulator on a pseudo-terminal linked as COM1 in the startup folder.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <filesystem>

#include "base/files.h"
#include "catalogue/factory.h"
#include "catalogue/models.h"
#include "controller_sim.h"
#include "editor/transfer_runner.h"
#include "editor/wait_updnload.h"
#include "editor/wizard.h"
#include "modal_script.h"
#include "shell/main_window.h"
#include "support/scratch_dir.h"
#include "transfer/download.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// One entry for each message box raised, in order.
struct Box {
    QString title;
    QString text;
    int barValue;  // the progress bar when the box appeared; -1 without a progress dialog
};

// A simulator serves COM1 inside the scratch startup folder, and the window opens that port when
// it is built.
class WizardTransferTest : public testing::Test {
  protected:
    void SetUp() override {
        SetStartupDir(dir_.string());
        sim::SimulatorOptions options;
        options.tickMs = 0;
        simulator = std::make_unique<sim::Simulator>(options);
        // Each simulated controller starts with the factory registers of the model and options
        // found by decoding its identification text, made into a reply.
        simulator->SetInitialRegisters([](const sim::ControllerSpec& spec) {
            ConnectedModel id;
            DecodeIdentification("01WHO,OK," + sim::IdentificationText(spec), id);
            return FactoryRegisters(id.modelWord, id.optionWord, id.optionCode);
        });
        std::string error;
        // The simulator is started before the window, since the check at the end of SetUp needs
        // the port to be open.
        ASSERT_TRUE(simulator->Start((dir_ / "COM1").string(), &error)) << error;
        // Boxes are answered automatically: Ok for OK-only boxes and Yes for the rest, so
        // questions let a transfer go on; the bar value comes from the progress dialog if that
        // dialog is the active modal widget.
        ui::SetMessageHook([this](const ui::MessageRequest& r) {
            auto* progress = qobject_cast<WaitUpDnLoad*>(QApplication::activeModalWidget());
            boxes.push_back({r.title, r.text, progress ? progress->Value() : -1});
            if (progress && r.title.endsWith("OK"))
                SaveShot(progress, "progress_" + r.title);
            return r.buttons == ui::MessageRequest::OkOnly ? ui::Answer::Ok : ui::Answer::Yes;
        });
        // A shorter input-type pause for these tests; TearDown restores kInputTypePause.
        SetDownloadInputTypePause(100ms);
        // Default options, so the window uses the real serial library against the simulator's
        // port.
        window = std::make_unique<MainWindow>(MainWindow::Options{});
        window->resize(1000, 700);
        window->show();
        ASSERT_TRUE(window->State().link.PortOpen());
    }

    void TearDown() override {
        // The window goes first and closes the port, the hook and the pause are reset next, and
        // the simulator stops last.
        window.reset();
        ui::SetMessageHook({});
        SetDownloadInputTypePause(kInputTypePause);
        simulator->Stop();
    }

    // A script step that types the address, optionally picks Download, and then clicks OK.
    static ModalScript::Action TransferChoice(const char* address, bool download) {
        return [address, download](QWidget* w) {
            QTest::keyClicks(w->findChild<QLineEdit*>("Address"), address);
            if (download)
                w->findChild<QAbstractButton*>("Download")->click();
            ModalScript::ClickLater(w, "OK");
        };
    }

    std::vector<QString> Titles() const {
        std::vector<QString> out;
        for (const Box& b : boxes)
            out.push_back(b.title);
        return out;
    }

    std::unique_ptr<sim::Simulator> simulator;
    std::unique_ptr<MainWindow> window;
    std::vector<Box> boxes;

  private:
    ScratchDir scratch_;
    fs::path dir_ = scratch_.Path();
};

TEST_F(WizardTransferTest, UploadFromTheMenuThenDownloadFromSelectFunction) {
    // The state later shows model word 0x101 and option word 0x33 for this RE9 at address 1.
    ASSERT_TRUE(simulator->AddController({1, "RE9", 0, 0x33}));
    // 456 in SV1's register proves that the upload really read the controller.
    simulator->SetRegister(1, 301, 456);  // SV1
    ModalScript script;
    script.On("UpDownLoadDlg", TransferChoice("1", false))
        .On("SelectParaGroup",
            [](QWidget* w) {
                EXPECT_EQ(w->windowTitle(), "Select Function (RE9)");
                ModalScript::ClickLater(w, "UploadDownload");
            })
        .On("UpDownLoadDlg",
            [](QWidget* w) {
                EXPECT_TRUE(w->findChild<QAbstractButton*>("Download")->isEnabled());
                TransferChoice("1", true)(w);
            })
        .Click("SelectParaGroup", "Cancel");
    window->Action(MenuItem::UpLoad)->trigger();
    EXPECT_TRUE(script.Finished());

    // Each transfer raises exactly one OK box, raised when its bar is at 100.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "UpLoad OK");
    EXPECT_EQ(boxes[0].text, "Upload Success!");
    EXPECT_EQ(boxes[0].barValue, 100);
    EXPECT_EQ(boxes[1].title, "DownLoad OK");
    EXPECT_EQ(boxes[1].text, "DownLoad Success !");
    EXPECT_EQ(boxes[1].barValue, 100);

    const ParamSet& set = window->State().params;
    EXPECT_EQ(set.ModelWord, 0x101);
    EXPECT_EQ(set.OptionWord, 0x33);
    EXPECT_EQ(set.store[kSV1].value, 456);
    // After the download, every present parameter must match its controller register, compared as
    // a signed 16-bit value.
    for (int i = 0; i < kParamCount; ++i) {
        if (!set.store[i].present)
            continue;
        EXPECT_EQ(simulator->Register(1, RegisterOf(set.ModelWord, i)),
                  static_cast<std::int16_t>(set.store[i].value))
            << i;
    }
    // The running flag is cleared once the transfer ends.
    EXPECT_EQ(window->State().flags.TransferRunning, 0);
}

TEST_F(WizardTransferTest, UploadFromTheSeriesSelectionGoesOnToSelectFunction) {
    ASSERT_TRUE(simulator->AddController({2, "GM7", 1, 0x0B}));
    ModalScript script;
    script.Click("SelectModel", "UploadParameter")
        .On("UpDownLoadDlg", TransferChoice("2", false))
        .On("SelectParaGroup", [](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Select Function (GM7)");
            ModalScript::ClickLater(w, "Cancel");
        });
    window->Action(MenuItem::New)->trigger();
    EXPECT_TRUE(script.Finished());
    ASSERT_EQ(boxes.size(), 1u);
    // An upload started from the series selection raises its OK box with the bar at 85.
    EXPECT_EQ(boxes[0].barValue, 85);
}

TEST_F(WizardTransferTest, AFailedUploadInSelectFunctionKeepsTheSetAndItsTitle) {
    ASSERT_TRUE(simulator->AddController({3, "GM4", 0, 0x18}));
    // The refused DRR request at 104 makes the upload fail, while the window's set is an RO7 that
    // must survive that failure.
    simulator->AddFault({3, sim::Fault::Refuse, "DRR", 104, -1});
    ChooseSeries(window->State().params, kSeriesDR);
    ASSERT_TRUE(ChooseModel(window->State().params, kModel7));
    const ParamStore before = window->State().params.store;
    ModalScript script;
    script.Click("SelectParaGroup", "UploadDownload")
        .On("UpDownLoadDlg", TransferChoice("3", false))
        .On("SelectParaGroup", [](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Select Function (RO7)");
            ModalScript::ClickLater(w, "Cancel");
        });
    SettingWizard wizard(window->State(), window.get());
    wizard.Run(kStepSelectFunction);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(Titles(), std::vector<QString>{"UpLoad Error !"});
    EXPECT_EQ(window->State().params.ModelName, "RO7");
    // The failed upload leaves the model name, and so the title, and the whole store unchanged.
    EXPECT_EQ(window->State().params.store, before);
}

// A 20 ms ticker runs during an 800 ms input-type pause; it counts the ticks that find the
// progress dialog modal and tries an upload on the first of them.
TEST_F(WizardTransferTest, TheWindowStaysResponsiveAndASecondTransferCannotStart) {
    ASSERT_TRUE(simulator->AddController({4, "RE9", 0, 0x31}));
    ChooseSeries(window->State().params, kSeriesDR);
    ASSERT_TRUE(ChooseModel(window->State().params, kModel9));
    window->State().TargetAddress = 4;
    SetDownloadInputTypePause(800ms);

    int ticksDuringTransfer = 0;
    int secondTransfer = -1;
    QTimer ticker;
    ticker.setInterval(20);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        auto* progress = qobject_cast<WaitUpDnLoad*>(QApplication::activeModalWidget());
        if (progress == nullptr)
            return;
        ++ticksDuringTransfer;
        if (secondTransfer == -1) {
            // A second transfer while one runs must return 0.
            secondTransfer = RunUploadWithProgress(window->State(), window.get());
        }
        if (progress->StageText() == "DownLoad Parameter in LEVEL 3") {
            SaveShot(progress, "progress_download");
        }
    });
    ticker.start();
    EXPECT_EQ(RunDownloadWithProgress(window->State(), window.get(), kAllGroups), 1);
    // More than 10 ticks means the event loop kept running while the download waited.
    EXPECT_GT(ticksDuringTransfer, 10);
    EXPECT_EQ(secondTransfer, 0);
    // Only the download talked to the controller: one WHO.
    int who = 0;
    // The command name follows the first two characters of each request, as in the "01WHO" reply
    // built in SetUp; exactly one WHO means the refused upload never reached the controller.
    for (const std::string& r : simulator->Requests(4))
        who += r.substr(2, 3) == "WHO";
    EXPECT_EQ(who, 1);
}

}  // namespace
