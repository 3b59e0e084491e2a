// System calls of the link per exchange: run under `strace -c -f` against controller-sim
// (linked as COM1 in the current folder) and divide the counts by the exchanges done.
//   controller-sim --link ./COM1 --controller 1:RE9 &
//   strace -c -f ./bench_exchange_calls 50 2 1
// does 50 WHO exchanges at RxWait 2, one attempt each, with controller 1 (answered) and prints
// what it saw. A last argument 2 asks a controller that is not there (each exchange a full
// first-byte wait); 0 does both.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "base/files.h"
#include "link/frames.h"
#include "link/transport.h"

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 50;
    CommSettings settings;  // COM1, 9600 8N1
    settings.RxWait = argc > 2 ? std::atoi(argv[2]) : 2;
    settings.TxDelay = 0;
    SetStartupDir(".");
    SilentMessageSink sink;
    auto lib = sio::MakeSystemSerialLibrary();
    ControllerLink link(*lib, settings, sink);
    if (link.OpenCommPort() != 1) {
        std::fprintf(stderr, "cannot open COM1\n");
        return 1;
    }
    const int only = argc > 3 ? std::atoi(argv[3]) : 0;
    for (int address : {1, 2}) {
        if (only != 0 && address != only)
            continue;
        int answered = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) {
            const int n = BuildWho(link.TxFrame, address);
            answered += link.ExchangeFrame(n, 1) ? 1 : 0;
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        std::printf("address %d: %d of %d exchanges answered, %.2f ms each\n", address, answered,
                    count, ms / count);
    }
    link.CloseCommPort();
    return 0;
}
