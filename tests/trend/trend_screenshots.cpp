// Writes screenshots of trending to the folder given as the first argument: the setup dialog
// with ten channels, a running trend window with ten live channels and its date and time
// marks (on each screen width class), and the information dialog beside multidrop polling.
// Run it to look at the screens; it is not a test.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

#include "sio/memory_serial.h"
#include "trend/trend_set_dialog.h"
#include "trend/trend_window.h"

using namespace std::chrono_literals;

namespace {

// Ten registers that move like a heating process: each read advances its channel's curve.
class ProcessLine {
  public:
    explicit ProcessLine(sio::MemorySerialLibrary& serial) {
        // The in-memory port sends every written frame to Reply through this lambda, which holds
        // `this`, so the session's reads are answered by this object.
        serial.SetResponder([this](const std::string& r) { return Reply(r); });
    }
    std::vector<sio::MemorySerialLibrary::Chunk> Reply(const std::string& request) {
        std::lock_guard<std::mutex> guard(mutex_);
        // Frames shorter than 14 bytes get no reply; the check also keeps substr(10, 4) inside the
        // frame.
        if (request.size() < 14)
            return {};
        // The four digits at offsets 10 to 13 are the first register number of the read frame,
        // e.g. "0003" gives register 3.
        const int reg = std::stoi(request.substr(10, 4));
        // Each register keeps its own read count, starting at 0, so each curve moves one step per
        // read of its register and the ten curves advance independently.
        const int t = reads_[reg]++;
        const double base = 150.0 + 70.0 * (reg - 1);
        // Worked example: register 1 on its first read (t = 0) has base 150, a rise term of 0 and
        // 25·sin(1) ≈ 21.0, so v ≈ 171.0. Later reads climb toward base + 60 with a ±25 swing, and
        // each register sits 70 above the one before.
        const double v =
            base + 60.0 * (1.0 - std::exp(-t / 80.0)) + 25.0 * std::sin(t / 17.0 + reg);
        char word[8];
        // The value is sent as four upper-case hex digits of its low 16 bits, so 171 becomes
        // "00AB".
        std::snprintf(word, sizeof word, "%04X", static_cast<int>(v) & 0xFFFF);
        // One reply chunk with no delay: STX, the two address digits echoed from the request, then
        // DRR,OK and the word.
        return {{0ms, "\x02" + request.substr(1, 2) + "DRR,OK," + word + "\r\n"}};
    }

  private:
    // Serialises Reply calls so that reads_ is never updated by two at once.
    std::mutex mutex_;
    std::map<int, int> reads_;
};

// Drops every notification so the session can run without a window; the screenshots take the
// session's points after it has stopped.
class NullSink : public TrendSink {
  public:
    void Beep() override {}
    void Repaint(bool) override {}
    void Message(MsgIcon, const std::string&, const std::string&) override {}
    void Ended() override {}
};

const char* kTags[] = {"PV Zone1", "PV Zone2", "PV Zone3", "SV",      "MV %",
                       "Oil In",   "Oil Out",  "Water",    "Ambient", "\xEC\x98\xA8\xEB\x8F\x84"};
const std::uint32_t kColours[] = {0x0000FF, 0xFF0000, 0x008000, 0x800080, 0x008080,
                                  0x0080FF, 0x808000, 0xFF00FF, 0x404040, 0x00A0A0};

// Addresses are 1 + i / 4, so rows 0-3 are on controller 1, rows 4-7 on 2 and rows 8-9 on 3;
// registers are 1 to 10 in row order.
TrendSettings TenChannels() {
    TrendSettings s = TrendSettings::Defaults();
    s.title = "Furnace line 3";
    s.samplingSeconds = 2;
    for (std::size_t i = 0; i < 10; ++i) {
        s.enabled[i] = 1;
        s.addresses[i] = 1 + static_cast<int>(i) / 4;
        s.tags[i] = kTags[i];
        s.registers[i] = static_cast<int>(i) + 1;
        s.frLow[i] = 0;
        s.frHigh[i] = 1000;
        s.dotPosition[i] = 1;
        s.colours[i] = kColours[i];
    }
    s.enabledCount = 10;
    return s;
}

// Five rounds of event processing let the shown widget lay itself out and paint before grab()
// renders it to the file.
void Save(QWidget& w, const QString& folder, const QString& name) {
    w.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    w.grab().save(folder + "/" + name);
}

}  // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a platform already set in the environment, so Qt renders without a display
    // unless told otherwise.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? argv[1] : QDir::currentPath();
    // mkpath creates the folder and any missing parent folders.
    QDir().mkpath(folder);

    QWidget owner;
    // The setup dialog as a user fills it in.
    {
        TrendSettings settings;
        // The dialog opens on default settings and is then filled through its children's object
        // names, as a user typing would fill it.
        TrendSetDlg dialog(settings, "", "", &owner);
        const TrendSettings s = TenChannels();
        dialog.findChild<QLineEdit*>("title")->setText(QString::fromStdString(s.title));
        dialog.findChild<QLineEdit*>("sampling")->setText("2");
        for (int i = 0; i < 8; ++i) {
            const QString n = QString::number(i);
            // click() toggles the row's check box through its signals, turning the row on.
            dialog.findChild<QCheckBox*>("onOff" + n)->click();
            // "%2d" gives " 1" and "%04d" below gives "0001", the same shapes a user would enter.
            dialog.findChild<QLineEdit*>("addr" + n)->setText(QString::asprintf("%2d", 1 + i / 4));
            dialog.findChild<QLineEdit*>("contents" + n)->setText(QString::fromUtf8(kTags[i]));
            dialog.findChild<QLineEdit*>("register" + n)->setText(QString::asprintf("%04d", i + 1));
            dialog.findChild<QLineEdit*>("frHigh" + n)->setText("1000.0");
            dialog.findChild<QLineEdit*>("dot" + n)->setText("1");
        }
        Save(dialog, folder, "trend_setup_dialog.png");
    }

    for (int width : {640, 800, 1024}) {
        // Each width gets its own port, line, link and session, so read counts and points start
        // fresh for every screenshot.
        sio::MemorySerialLibrary serial;
        ProcessLine line(serial);
        CommSettings settings;
        settings.TxDelay = 0;
        settings.RxWait = 2;
        SilentMessageSink messages;
        ControllerLink link(serial, settings, messages);
        link.OpenCommPort();
        TurnLock portLock;
        std::atomic<int> active{0}, run{0}, multidrop{0}, fileOpen{0};
        NullSink sink;
        TrendSession session(link, portLock, TrendFlags{active, run, multidrop, fileOpen}, sink);
        session.endPause = 0ms;
        // A 1 ms period runs cycles back to back; the loop then polls every 10 ms until 260 points
        // are listed.
        session.periodOverride = 1ms;
        session.Prepare(TenChannels(), "");
        session.Start(width);
        while (session.Points().Count() < 260)
            QThread::msleep(10);
        // The session is stopped and joined before the window is built, so the window paints a
        // list that no longer changes.
        session.RequestStop();
        session.Join();
        const LayoutValues layout = LayoutForScreenWidth(width);
        TrendWindow window(session, layout, multidrop, &owner);
        Save(window, folder, QString("trend_window_%1.png").arg(width));
        if (width == 1024) {
            // Marking multidrop as active before the information dialog is built shows the dialog
            // as it looks beside multidrop polling.
            multidrop = 1;
            TrendInfoDlg info(session, true, &window);
            Save(info, folder, "trend_info_dialog.png");
            // ThumbTrack to 120 moves the view as dragging the scroll thumb would, giving a second
            // shot of the same window.
            window.Scroll(TrendScroll::ThumbTrack, 120);
            Save(window, folder, "trend_window_scrolled.png");
        }
    }
    return 0;
}
