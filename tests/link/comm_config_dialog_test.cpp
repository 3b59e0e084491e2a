/*
 * Drives the RS485 communication dialog through its named child widgets. Its radio buttons and
 * edits start from the settings record. OK writes the choices back to the record, reopens the
 * link's port and saves the record to VE485.dat as seven little-endian 32-bit fields; Cancel
 * leaves all three alone. A failed port open keeps the dialog shown, with the record already
 * changed but the file untouched. The fixture points the startup directory at a scratch folder,
 * and the first load there writes the default file that later checks compare against.
 */
#include "link/comm_config_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

#include "base/files.h"
#include "sio/memory_serial.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

class ComConfigDlgTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetStartupDir(dir.string());
        LoadCommSettings(settings, dir.string());
    }

    template <typename T>
    T* Find(ComConfigDlg& dlg, const char* name) {
        // Looks a control up by object name; a missing one is reported as a test failure, and the
        // null pointer is still returned to the caller.
        auto* w = dlg.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    void Choose(ComConfigDlg& dlg) {
        // Every value chosen differs from the defaults, so a later check can tell whether OK
        // stored it.
        for (const char* name : {"COM3", "4800", "EVEN", "2 bits", "7 bits"}) {
            Find<QRadioButton>(dlg, name)->click();
        }
        auto* tx = Find<QLineEdit>(dlg, "Tx Delay Time");
        // selectAll makes the typed digits replace the current value instead of being added to it.
        tx->selectAll();
        QTest::keyClicks(tx, "30");
        auto* rx = Find<QLineEdit>(dlg, "Rx Wait Time");
        rx->selectAll();
        QTest::keyClicks(rx, "50");
    }

    std::vector<std::int32_t> FileFields() {
        const auto bytes = ReadFileBytes(JoinPath(dir.string(), "VE485.dat"));
        std::vector<std::int32_t> out;
        // Only whole four-byte fields are read: a missing file gives an empty list, and a trailing
        // partial field is ignored.
        for (std::size_t i = 0; bytes && i + 4 <= bytes->size(); i += 4) {
            out.push_back(GetI32LE(bytes->data() + i));
        }
        return out;
    }

    ScratchDir scratch;
    // Members initialise in declaration order, so scratch must stay above dir, whose value comes
    // from scratch's path.
    fs::path dir = scratch.Path();
    CommSettings settings;
    sio::MemorySerialLibrary lib;
    RecordingMessageSink sink;
};

}  // namespace

TEST_F(ComConfigDlgTest, ShowsTheRecordAndTheDevicePaths) {
    // Port 1 is shown as COM2, so the port index in the record is zero-based.
    settings = CommSettings{1, 3, 1, 2, 7, 15, 45};
    fs::create_symlink("/dev/null", dir / "COM1");  // stands for an adapter linked as COM1
    ControllerLink link(lib, settings, sink);
    ComConfigDlg dlg(settings, link, sink);
    EXPECT_EQ(dlg.windowTitle(), "RS485 Communication");
    for (const char* name : {"COM2", "2400", "ODD", "2 bits", "7 bits"}) {
        EXPECT_TRUE(Find<QRadioButton>(dlg, name)->isChecked()) << name;
    }
    EXPECT_EQ(Find<QLineEdit>(dlg, "Tx Delay Time")->text(), "15");
    EXPECT_EQ(Find<QLineEdit>(dlg, "Rx Wait Time")->text(), "45");
    EXPECT_EQ(Find<QLineEdit>(dlg, "Rx Wait Time")->maxLength(), 5);
    auto* path = dlg.findChild<QLabel*>("COM1 device");
    ASSERT_NE(path, nullptr);
    // A COM name linked in the startup directory is shown with its link target; COM2 has no link
    // there, so its plain device path is shown instead.
    EXPECT_EQ(path->text(), "COM1 -> /dev/null");
    EXPECT_EQ(dlg.findChild<QLabel*>("COM2 device")->text(), "/dev/ttyS1");
    // A link whose device is unplugged still names the port, and says what is missing.
    {
        // The link points at a file that does not exist, so the label adds "(missing)" after the
        // target.
        fs::create_symlink(dir / "ttyUSB0", dir / "COM3");
        ComConfigDlg again(settings, link, sink);
        EXPECT_EQ(again.findChild<QLabel*>("COM3 device")->text(),
                  QString::fromStdString("COM3 -> " + (dir / "ttyUSB0").string() + " (missing)"));
    }

    // Digits only.
    auto* rx = Find<QLineEdit>(dlg, "Rx Wait Time");
    rx->clear();
    // Letters, the minus sign and the space are refused, and the length limit of 5 stops input
    // after 4, 5, 1, 2, 3, giving "45123".
    QTest::keyClicks(rx, "4a-5 1234567");
    EXPECT_EQ(rx->text(), "45123");

    fs::create_directories("/tmp/shots");
    dlg.adjustSize();
    // The screenshot is only written; nothing checks its contents.
    dlg.grab().save("/tmp/shots/ComConfigDlg.png");
}

TEST_F(ComConfigDlgTest, OkReopensThePortAndSavesTheNewValues) {
    ControllerLink link(lib, settings, sink);
    // The port is opened once here and once more by OK, hence two open calls; port index 2 (COM3)
    // is the one left open.
    ASSERT_EQ(link.OpenCommPort(), 1);
    ComConfigDlg dlg(settings, link, sink);
    Choose(dlg);
    Find<QPushButton>(dlg, "OK")->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(settings, (CommSettings{2, 4, 2, 2, 7, 30, 50}));
    EXPECT_EQ(FileFields(), (std::vector<std::int32_t>{2, 4, 2, 2, 7, 30, 50}));
    EXPECT_TRUE(link.PortOpen());
    EXPECT_TRUE(lib.IsOpen(2));
    EXPECT_EQ(lib.OpenCalls(), 2);
    EXPECT_TRUE(sink.records.empty());
}

TEST_F(ComConfigDlgTest, PortFailureKeepsTheDialogOpenAndTheFileUnchanged) {
    ControllerLink link(lib, settings, sink);
    ComConfigDlg dlg(settings, link, sink);
    dlg.show();
    Choose(dlg);
    // The next open reports no hardware, so OK produces the port error first and then the general
    // link failure.
    lib.openResult = sio::kNoHardware;
    Find<QPushButton>(dlg, "OK")->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(sink.records.size(), 2u);
    EXPECT_EQ(sink.records[0].title, "Sio Error");
    EXPECT_EQ(sink.records[0].text, "COM port hardware not present");
    EXPECT_EQ(sink.records[1].title, "Communication Error!");
    EXPECT_EQ(sink.records[1].text, "On Line Failure!\nCheck Communication Condition");
    EXPECT_EQ(sink.records[1].icon, MsgIcon::Error);
    EXPECT_EQ(settings.Port, 2);  // the new values stay in the record
    EXPECT_FALSE(link.PortOpen());
    // The file still holds the defaults written during SetUp, because the save only follows a
    // successful open.
    EXPECT_EQ(FileFields(), (std::vector<std::int32_t>{0, 5, 0, 0, 8, 20, 40}));

    // The user fixes the port and presses OK again.
    lib.openResult = 0;
    // Pressing OK again after the failure retries the open, and this time the new values are
    // saved.
    Find<QPushButton>(dlg, "OK")->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(FileFields(), (std::vector<std::int32_t>{2, 4, 2, 2, 7, 30, 50}));
}

TEST_F(ComConfigDlgTest, CancelChangesNothing) {
    ControllerLink link(lib, settings, sink);
    ASSERT_EQ(link.OpenCommPort(), 1);
    ComConfigDlg dlg(settings, link, sink);
    Choose(dlg);
    Find<QPushButton>(dlg, "Cancel")->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    // The record stays at its defaults, the port stays open with no further open call, and the
    // file is not rewritten.
    EXPECT_EQ(settings, CommSettings{});
    EXPECT_TRUE(link.PortOpen());
    EXPECT_EQ(lib.OpenCalls(), 1);
    EXPECT_EQ(FileFields(), (std::vector<std::int32_t>{0, 5, 0, 0, 8, 20, 40}));
}

TEST_F(ComConfigDlgTest, EmptyRxWaitStoresZero) {
    ControllerLink link(lib, settings, sink);
    ComConfigDlg dlg(settings, link, sink);
    // An emptied Rx Wait field is stored as zero; it is the last of the seven fields in the file.
    Find<QLineEdit>(dlg, "Rx Wait Time")->clear();
    Find<QPushButton>(dlg, "OK")->click();
    EXPECT_EQ(settings.RxWait, 0);
    EXPECT_EQ(FileFields().back(), 0);
}
