// Links the core library into a program, so that the Windows cross build proves that every
// core symbol resolves there (a static library alone links nothing). Prints the settings
// it would use and the device COM1 maps to.
#include <cstdio>

#include "base/cp949.h"
#include "base/files.h"
#include "link/comm_settings.h"
#include "link/frames.h"
#include "link/transport.h"
#include "sio/serial.h"

int main() {
    CommSettings settings;
    LoadCommSettings(settings, StartupDir());
    SilentMessageSink sink;
    auto lib = sio::MakeSystemSerialLibrary();
    ControllerLink link(*lib, settings, sink);
    const int n = BuildWho(link.TxFrame, 1);
    std::printf("COM%d (%s) at code %d, WHO frame of %d bytes, %zu bytes of CP949 text\n",
                settings.Port + 1, sio::PortDevicePath(settings.Port).c_str(), settings.BaudCode, n,
                Utf8ToCp949("\xE2\x84\x83").size());
    return 0;
}
