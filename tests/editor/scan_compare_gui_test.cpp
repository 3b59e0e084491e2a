// Communication > Scan Line... and Compare with Controller, driven as a technician would,
// against the controller simulator on a pseudo-terminal linked as COM1 in the startup folder.
#include <gtest/gtest.h>

#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <filesystem>

#include "base/files.h"
#include "catalogue/factory.h"
#include "catalogue/models.h"
#include "catalogue/rules.h"
#include "controller_sim.h"
#include "editor/compare_dialog.h"
#include "editor/transfer_runner.h"
#include "modal_script.h"
#include "shell/line_scan_dialog.h"
#include "shell/main_window.h"
#include "support/scratch_dir.h"
#include "transfer/download.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Prefixes the simulator's identification text with "01WHO,OK," and decodes it as a controller
// reply, so the tests' expected models come from the same spec the simulator uses.
ConnectedModel Identity(const sim::ControllerSpec& spec) {
    ConnectedModel id;
    DecodeIdentification("01WHO,OK," + sim::IdentificationText(spec), id);
    return id;
}

class ScanCompareGuiTest : public testing::Test {
  protected:
    void SetUp() override {
        // The startup folder is the scratch folder, where the simulator's COM1 link is created.
        SetStartupDir(dir_.string());
        sim::SimulatorOptions options;
        options.tickMs = 0;
        simulator = std::make_unique<sim::Simulator>(options);
        // Each simulated controller starts with the factory registers for the model word, option
        // word and option code decoded from its identification.
        simulator->SetInitialRegisters([](const sim::ControllerSpec& spec) {
            const ConnectedModel id = Identity(spec);
            return FactoryRegisters(id.modelWord, id.optionWord, id.optionCode);
        });
        for (const sim::ControllerSpec& spec : kLine)
            ASSERT_TRUE(simulator->AddController(spec));
        std::string error;
        // The simulator starts before the main window, so COM1 exists when the window's port is
        // checked below.
        ASSERT_TRUE(simulator->Start((dir_ / "COM1").string(), &error)) << error;
        // Every message box is recorded as "title|text" and answered at once, Ok for OK-only boxes
        // and Yes otherwise, so no box waits for input.
        ui::SetMessageHook([this](const ui::MessageRequest& r) {
            boxes.push_back(r.title + "|" + r.text);
            return r.buttons == ui::MessageRequest::OkOnly ? ui::Answer::Ok : ui::Answer::Yes;
        });
        window = std::make_unique<MainWindow>(MainWindow::Options{});
        // The transmit delay is set to 0 for these tests.
        window->State().settings.TxDelay = 0;
        window->resize(1000, 700);
        window->show();
        ASSERT_TRUE(window->State().link.PortOpen());
    }

    void TearDown() override {
        // The window is destroyed before the hook is cleared and the simulator is stopped, since
        // the hook's lambda captures this fixture.
        window.reset();
        ui::SetMessageHook({});
        simulator->Stop();
    }

    // Runs `action` on the dialog once `ready` holds (polled), without blocking the event loop.
    static void When(QWidget* w, std::function<bool()> ready, std::function<void()> action) {
        auto* timer = new QTimer(w);
        QObject::connect(timer, &QTimer::timeout, w, [timer, ready, action] {
            if (!ready())
                return;
            timer->stop();
            timer->deleteLater();
            action();
        });
        timer->start(10);
    }

    // Four controllers on the line, at addresses 1, 3, 5 and 42.
    const std::vector<sim::ControllerSpec> kLine = {
        {1, "RE9", 0, 0x33}, {3, "GM7", 1, 0x0B}, {5, "RO7", 1, 0x53}, {42, "DR4", 0, 0}};
    std::unique_ptr<sim::Simulator> simulator;
    std::unique_ptr<MainWindow> window;
    std::vector<QString> boxes;

  private:
    ScratchDir scratch_;
    fs::path dir_ = scratch_.Path();
};

TEST_F(ScanCompareGuiTest, ScanListsTheLineAndADoubleClickUploadsFromThatAddress) {
    std::vector<QStringList> rows;
    QString status;
    ModalScript script;
    script.On("ScanLineDlg", [&](QWidget* w) {
        auto* dlg = qobject_cast<LineScanDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        // The scan is taken as finished when it is no longer scanning and the status line starts
        // with "Found".
        When(
            w, [dlg] { return !dlg->Scanning() && dlg->StatusText().startsWith("Found"); },
            [&, dlg] {
                status = dlg->StatusText();
                QTreeWidget* list = dlg->List();
                for (int i = 0; i < list->topLevelItemCount(); ++i) {
                    QStringList row;
                    for (int c = 0; c < 4; ++c)
                        row << list->topLevelItem(i)->text(c);
                    rows.push_back(row);
                }
                // Row 1 holds the controller at address 3.
                list->setCurrentItem(list->topLevelItem(1));
                SaveShot(dlg, "scan_list");
                QTreeWidgetItem* gm = list->topLevelItem(1);
                // Emitting itemDoubleClicked stands in for the user's double-click on the GM7 row,
                // which starts the upload from that address.
                emit list->itemDoubleClicked(gm, 0);
            });
    });
    // The upload brings up the function selection, which the script closes with Cancel.
    script.Click("SelectParaGroup", "Cancel");
    window->ScanLineAction()->trigger();

    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(status, "Found 4 controllers.");
    ASSERT_EQ(rows.size(), 4u);
    // The columns are address, series, model and option text.
    EXPECT_EQ(rows[0], (QStringList{"1", "DR", "RE9", "-01 : RS485"}));
    EXPECT_EQ(rows[1], (QStringList{"3", "GM", "GM7", "/23 (RET,COM,AL1), control code 1"}));
    EXPECT_EQ(rows[2][0], "5");
    EXPECT_EQ(rows[2][2], "RO7");
    EXPECT_EQ(rows[3], (QStringList{"42", "DR", "DR4", "none"}));
    // The upload ran from address 3.
    EXPECT_EQ(window->State().TargetAddress, 3);
    EXPECT_EQ(window->State().params.ModelWord, Identity(kLine[1]).modelWord);
    EXPECT_EQ(boxes, std::vector<QString>{"UpLoad OK|Upload Success!"});
    // After the upload no transfer flag or activity is left running.
    EXPECT_EQ(window->State().flags.TransferRunning, 0);
    EXPECT_TRUE(window->State().activity.Running().empty());
}

TEST_F(ScanCompareGuiTest, CancelStopsTheScanWithinOneAddressAndKeepsTheList) {
    QString status;
    int listed = -1;
    int asked = 0;
    ModalScript script;
    script.On("ScanLineDlg", [&](QWidget* w) {
        auto* dlg = qobject_cast<LineScanDlg*>(w);
        When(
            w, [dlg] { return dlg->StatusText().startsWith("Asking address 6 "); },
            [&, dlg] {
                // reject() is the Cancel button while the scan is running.
                dlg->reject();  // Cancel
                // The results are read only once scanning has stopped.
                When(
                    dlg, [dlg] { return !dlg->Scanning(); },
                    [&, dlg] {
                        status = dlg->StatusText();
                        listed = dlg->List()->topLevelItemCount();
                        asked = 0;
                        // Counts every address from 1 to 99 that received at least one request.
                        for (int a = 1; a <= 99; ++a)
                            asked += simulator->Requests(a).empty() ? 0 : 1;
                        ModalScript::ClickLater(dlg, "Cancel");  // now "Close"
                    });
            });
    });
    // The simulator keeps every request per address: count the addresses asked.
    window->ScanLineAction()->trigger();
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(status.startsWith("Cancelled after address ")) << status.toStdString();
    // Takes the number between the "Cancelled after address " prefix and the first colon.
    const int last =
        status.mid(QString("Cancelled after address ").size()).section(':', 0, 0).toInt();
    // The scan stops at the address being asked when Cancel came, or at the one after it.
    EXPECT_GE(last, 6);
    EXPECT_LE(last, 7);
    // No address beyond the last one reported was asked.
    EXPECT_EQ(asked, last);
    EXPECT_EQ(listed, 3);  // 1, 3 and 5
    EXPECT_EQ(window->State().flags.TransferRunning, 0);
}

TEST_F(ScanCompareGuiTest, CompareShowsNoDifferenceThenTheTwoChangedRowsThenAModelMismatch) {
    AppState& state = window->State();
    // The set as downloaded into the controller at address 1.
    const ConnectedModel re9 = Identity(kLine[0]);
    // The set is built to match the controller at address 1: same series, model and options.
    ChooseSeries(state.params, SeriesOf(re9.modelWord));
    ChooseModel(state.params, re9.modelWord & 0xFF);
    ChangeOptions(state.params, re9.optionCode, re9.optionWord);
    // SV1 is set to 250 so the comparison below has a known value to differ from.
    state.params.store[kSV1].value = 250;
    RecordingProgressSink progress;
    RecordingMessageSink messages;
    // The download must report 1 before the comparison can start from a matching controller.
    ASSERT_EQ(DownloadParameters(state.link, state.params, 1, kAllGroups, progress, messages, 20ms),
              1);
    // A copy of the store, used at the end to show that comparing changed nothing.
    const ParamStore before = state.params.store;

    struct Seen {
        QString title, summary, mismatch;
        std::vector<QStringList> rows;
    };
    // Enters the address in the address dialog, clicks Compare, copies the title, summary,
    // mismatch text and every table cell from the result dialog, then closes it.
    auto compare = [&](int address, const char* shot) {
        Seen seen;
        ModalScript script;
        script.On("CompareAddressDlg", [address](QWidget* w) {
            w->findChild<QSpinBox*>("Address")->setValue(address);
            ModalScript::ClickLater(w, "Compare");
        });
        script.On("CompareResultDlg", [&seen, shot](QWidget* w) {
            auto* dlg = qobject_cast<CompareResultDlg*>(w);
            seen.title = dlg->windowTitle();
            seen.summary = dlg->SummaryText();
            seen.mismatch = dlg->MismatchText();
            QTableWidget* t = dlg->Table();
            for (int r = 0; r < t->rowCount(); ++r) {
                QStringList row;
                for (int c = 0; c < t->columnCount(); ++c)
                    row << t->item(r, c)->text();
                seen.rows.push_back(row);
            }
            SaveShot(dlg, shot);
            ModalScript::ClickLater(w, "Close");
        });
        window->CompareAction()->trigger();
        EXPECT_TRUE(script.Finished());
        return seen;
    };

    const Seen same = compare(1, "compare_no_difference");
    EXPECT_EQ(same.title, "Compare with Controller (RE9)");
    EXPECT_EQ(same.summary, "No difference");
    EXPECT_TRUE(same.rows.empty());

    // Two registers are changed directly in the simulated controller, so the set and the
    // controller now differ in exactly two parameters.
    simulator->SetRegister(1, RegisterOf(state.params.ModelWord, kSV1), 300);
    simulator->SetRegister(1, RegisterOf(state.params.ModelWord, kAL1), 55);
    const Seen changed = compare(1, "compare_result");
    EXPECT_EQ(changed.summary, "2 parameters differ from the controller at address 1.");
    EXPECT_TRUE(changed.mismatch.isEmpty());
    ASSERT_EQ(changed.rows.size(), 2u);
    // The unit shown after each value follows the set's UNIT parameter: 0 gives ℃, anything else
    // ℉.
    const QString unit = QString::fromUtf8(state.params.store[kUNIT].value == 0 ? "℃" : "℉");
    // AL-1 of LEVEL 2-1 comes before SV1 of LEVEL 1-1 in the table; the set's AL-1 column is not
    // checked.
    EXPECT_EQ(changed.rows[0][0], "LEVEL 2-1");
    EXPECT_EQ(changed.rows[0][1], "AL-1");
    EXPECT_EQ(changed.rows[0][3], "55 " + unit);
    EXPECT_EQ(changed.rows[1], (QStringList{"LEVEL 1-1", "SV1", "250 " + unit, "300 " + unit}));

    // Address 3 holds a GM7, so only the model mismatch is reported and no rows are listed.
    const Seen other = compare(3, "compare_model_mismatch");
    EXPECT_EQ(other.mismatch,
              "Model mismatch: the set is RE9, the controller at address 3 is GM7.");
    EXPECT_TRUE(other.rows.empty());

    // The current set was never touched, and no message box came up.
    EXPECT_EQ(state.params.store, before);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
