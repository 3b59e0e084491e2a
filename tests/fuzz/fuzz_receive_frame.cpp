// Reply collection on the in-memory line: any bytes a controller sends, ended by LF, give a
// judged reply that fits the receive buffer and ends with its NUL, or a failed attempt; the
// buffer never overflows. The first byte picks the point where the reply splits into two
// chunks, so that a reply arriving in pieces is collected too.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/messages.h"
#include "fuzz_support.h"
#include "link/comm_settings.h"
#include "link/transport.h"
#include "sio/memory_serial.h"

using namespace std::chrono_literals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 4096)
        return 0;
    const std::size_t split = std::min<std::size_t>(data[0], size - 1);
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    static sio::MemorySerialLibrary lib;
    static CommSettings settings = [] {
        CommSettings s;
        s.TxDelay = 0;
        s.RxWait = 1;
        return s;
    }();
    static SilentMessageSink sink;
    static ControllerLink link(lib, settings, sink);
    static const bool opened = link.OpenCommPort() == 1;
    FUZZ_CHECK(opened);

    // The reply always ends with LF, so that collection never waits out a silence.
    lib.SetResponder([&](const std::string&) {
        return std::vector<sio::MemorySerialLibrary::Chunk>{{0ms, bytes.substr(0, split)},
                                                            {0ms, bytes.substr(split) + "\n"}};
    });
    const int n = BuildWho(link.TxFrame, 1);
    FUZZ_CHECK(link.SendFrame(n) == 1);
    const int result = link.ReceiveFrame();
    FUZZ_CHECK(result >= -1 && result <= 3);
    FUZZ_CHECK(std::memchr(link.RxFrame, '\0', sizeof link.RxFrame) != nullptr);
    if (result >= 1) {
        // A judged reply is the text up to and including the first LF, without the bytes
        // 0 and 128-255 that the link drops.
        std::string expected;
        const std::string sent = bytes + "\n";
        for (char c : sent.substr(0, sent.find('\n') + 1)) {
            const auto b = static_cast<unsigned char>(c);
            if (b >= 1 && b <= 127)
                expected += c;
        }
        FUZZ_CHECK(link.Reply() == expected);
        FUZZ_CHECK(ClassifyReply(expected) == result);
    }
    lib.ClearRx(0);
    return 0;
}
