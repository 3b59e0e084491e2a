// The shared state of setting-tool: the serial line, the parameter set, the activity flags
// and the port lock. The main window owns one AppState and hands it to the activities it
// starts (the setting wizard, the transfers, the monitoring and trend sessions).
#pragma once

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "catalogue/param_set.h"
#include "link/comm_settings.h"
#include "link/transport.h"
#include "app/startup.h"
#include "base/turn_lock.h"
#include "sio/serial.h"
#include "ui/message_box.h"

// Written by one thread and polled by another; each is one atomic integer (0 or 1).
struct ActivityFlags {
    std::atomic<int> SingleShown{0};
    std::atomic<int> SingleRun{0};
    std::atomic<int> MultidropStarting{0};
    std::atomic<int> MultidropActive{0};
    std::atomic<int> MultidropRun{0};
    std::atomic<int> TrendStarting{0};
    std::atomic<int> TrendActive{0};
    std::atomic<int> TrendRun{0};
    std::atomic<int> GraphFileOpen{0};
    // Set while an upload or download runs on its worker thread.
    std::atomic<int> TransferRunning{0};
};

struct AppState {
    explicit AppState(std::unique_ptr<sio::SerialLibrary> library)
        : serial(std::move(library)), link(*serial, settings, sink) {}
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // True while an activity uses the port, so that an upload or download must not start:
    // multidrop polling, trending, single monitoring, or another transfer. A multidrop run
    // that is still starting counts too: its thread begins polling after its pause.
    bool PortBusyForTransfer() const {
        return flags.MultidropActive || flags.MultidropStarting || flags.TrendActive ||
               flags.SingleRun || flags.TransferRunning;
    }

    std::string startupDir;
    WorkFolderPaths folders;
    LayoutValues layout{};
    CommSettings settings;
    ui::WidgetMessageSink sink;  // message boxes owned by the main window
    std::unique_ptr<sio::SerialLibrary> serial;
    ControllerLink link;
    ParamSet params;
    ActivityFlags flags;
    // Held by a multidrop polling cycle and by a trend sampling cycle while both run. It hands
    // the line over in turn, so neither activity can starve the other.
    TurnLock PortLock;
    int TargetAddress = 1;
};
