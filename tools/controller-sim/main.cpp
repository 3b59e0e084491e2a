// controller-sim: answers as panel controllers on a pseudo-terminal linked at a given path,
// until SIGINT or SIGTERM.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "controller_sim.h"
#include "factory_seed.h"
#include "tcp_bridge.h"

namespace {

// Printed to stdout for --help, and to stderr after an error line by Usage.
const char kUsage[] =
    "Usage: controller-sim --link PATH [--controller ADDR:MODEL[:TYPE[:BITS]]]...\n"
    "                      [--baud 0|1200|2400|4800|9600] [--fault ADDR:KIND[:CMD[:REG]]]...\n"
    "                      [--slow-ms MS] [--tcp PORT]\n"
    "\n"
    "Answers as one or more panel controllers on a pseudo-terminal whose slave device is\n"
    "linked at PATH (for example ./COM1 in the folder setting-tool starts from), until it is\n"
    "interrupted; then it removes the link. Each controller starts with the factory registers\n"
    "of its model and option fit; its measured value (register 0001) moves towards the set\n"
    "value in use, and registers 0009 (alarms), 0017 (input state) and 0018 (status) follow.\n"
    "\n"
    "  --link PATH         where to link the pseudo-terminal (an old link there is replaced)\n"
    "  --controller ADDR:MODEL[:TYPE[:BITS]]\n"
    "                      a controller: address 1..99, model RE9 RO7 DR3 DR2 DR4 RI9 GM7 GM3\n"
    "                      GM2 GM4 ZI100 DE100, type 0/1 (DR, VS) or control code 0..12 (GM),\n"
    "                      option bits (decimal or hex like 0x33; default: the model's first\n"
    "                      option fit). Repeat for more controllers.\n"
    "  --baud RATE         pace reply bytes as at this baud rate (default 9600; 0 = no pacing)\n"
    "  --fault ADDR:KIND[:CMD[:REG]]\n"
    "                      inject a fault for requests to ADDR, optionally only for command CMD\n"
    "                      (WHO DRR DWR DWS DMS DMC) and register REG. KIND is one of\n"
    "                        silent   no reply\n"
    "                        refuse   reply \"ER\"\n"
    "                        cut      reply stops half way, no LF\n"
    "                        highbit  bytes 0x80..0xFF mixed into the reply\n"
    "                        slow     reply after the slow-reply delay\n"
    "                        flood    2000 bytes without LF\n"
    "  --slow-ms MS        slow-reply delay in milliseconds (default 1000)\n"
    "  --tcp PORT          also serve the line on 127.0.0.1:PORT as a device server in raw\n"
    "                      TCP mode does (one client at a time); --link may then be left out\n"
    "  --help              show this text\n"
    "\n"
    "Example:\n"
    "  controller-sim --link ./COM1 --controller 1:RE9:0:0x33 --controller 3:GM7:1:0x0B\n";

// Reports a command-line mistake and returns exit status 2, which main returns at once; failures
// to start the line or the bridge exit with 1 instead.
int Usage(const char* error) {
    std::fprintf(stderr, "controller-sim: %s\n\n%s", error, kUsage);
    return 2;
}

// Accepts only a whole decimal number from 0 to 600000: "1500" gives 1500, "1500ms" fails because
// strtol stops at 'm', and "700000" fails the range. Also parses the --tcp port, which main then
// narrows to 1..65535.
bool ParseMs(const std::string& text, int* value) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The empty check is needed because strtol on "" returns 0 with end already at the terminator,
    // which would otherwise pass as 0.
    if (text.empty() || *end != '\0' || v < 0 || v > 600000)
        return false;
    *value = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string link;
    int tcpPort = 0;
    std::vector<sim::ControllerSpec> controllers;
    std::vector<sim::FaultRule> faults;
    sim::SimulatorOptions options;
    options.baud = 9600;
    // With 0, HandleFrame keeps no per-address list of received requests.
    options.requestHistory = 0;  // nobody asks for them

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        const size_t eq = arg.find('=');
        // Only an argument starting with "--" may carry its value after '=': "--baud=4800" splits
        // into "--baud" and "4800".
        const bool hasInline = arg.rfind("--", 0) == 0 && eq != std::string::npos;
        if (hasInline) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        // Help ends parsing with status 0 whatever came before; since the '=' split ran first,
        // "--help=x" shows it too.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Unknown names are rejected before any value is taken.
        if (arg != "--link" && arg != "--controller" && arg != "--baud" && arg != "--fault" &&
            arg != "--slow-ms" && arg != "--tcp")
            return Usage(("unknown argument \"" + arg + "\"").c_str());
        if (!hasInline) {
            if (i + 1 >= argc)
                return Usage((arg + " needs a value").c_str());
            value = argv[++i];
        }
        std::string error;
        // A later --link replaces an earlier one, while --controller and --fault accumulate in
        // command-line order.
        if (arg == "--link") {
            link = value;
        } else if (arg == "--controller") {
            sim::ControllerSpec spec;
            if (!sim::ParseControllerArg(value, &spec, &error))
                return Usage(error.c_str());
            controllers.push_back(spec);
        } else if (arg == "--fault") {
            sim::FaultRule rule;
            if (!sim::ParseFaultArg(value, &rule, &error))
                return Usage(error.c_str());
            faults.push_back(rule);
        } else if (arg == "--tcp") {
            // "0" passes ParseMs but fails the range check, so port 0 is refused here.
            if (!ParseMs(value, &tcpPort) || tcpPort < 1 || tcpPort > 65535)
                return Usage(("TCP port must be 1..65535, got \"" + value + "\"").c_str());
        } else if (arg == "--baud") {
            // Compared as strings, so "09600" is refused and atoi below only ever sees one of
            // these five values.
            if (value != "0" && value != "1200" && value != "2400" && value != "4800" &&
                value != "9600")
                return Usage(
                    ("baud rate must be 0, 1200, 2400, 4800 or 9600, got \"" + value + "\"")
                        .c_str());
            options.baud = std::atoi(value.c_str());
        } else {
            if (!ParseMs(value, &options.slowReplyMs))
                return Usage(
                    ("slow-reply delay must be 0..600000 ms, got \"" + value + "\"").c_str());
        }
    }
    if (link.empty() && tcpPort == 0)
        return Usage("--link PATH or --tcp PORT is required");
    // Served over TCP only: the pseudo-terminal still needs a link, made in the temporary
    // folder.
    if (link.empty())
        link = "/tmp/controller-sim-" + std::to_string(::getpid()) + ".line";

    // Block the stop signals before the answering thread starts, so that only sigwait below
    // receives them.
    // A shell starts background programs with SIGINT ignored; an ignored signal never reaches
    // sigwait, so take both back to their default first.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads started afterwards, the bridge's as well, inherit this mask, so a stop signal stays
    // pending until sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    sim::Simulator simulator(options);
    // Must come before AddController: each controller is seeded with the factory registers when it
    // is added, not later.
    simulator.SetInitialRegisters(sim::FactorySeed);
    // A repeated address replaces the earlier controller in the simulator, though the listing
    // below prints both.
    for (const sim::ControllerSpec& spec : controllers)
        simulator.AddController(spec);
    for (const sim::FaultRule& rule : faults)
        simulator.AddFault(rule);
    std::string error;
    // Start fails, among other cases, when PATH exists and is not a symbolic link; its descriptors
    // are closed then.
    if (!simulator.Start(link, &error)) {
        std::fprintf(stderr, "controller-sim: %s\n", error.c_str());
        return 1;
    }
    sim::TcpBridge bridge;
    // Must follow Start, because DevicePath is empty until the simulator runs. The bridge opens
    // the pseudo-terminal slave as one more user of the line.
    if (tcpPort != 0 && !bridge.Start(simulator.DevicePath(), tcpPort, &error)) {
        std::fprintf(stderr, "controller-sim: %s\n", error.c_str());
        simulator.Stop();
        return 1;
    }
    if (tcpPort != 0)
        std::printf("controller-sim: listening on 127.0.0.1:%d\n", bridge.Port());
    // The temporary string behind c_str lives until the end of this call.
    std::printf("controller-sim: %s -> %s, %s\n", link.c_str(), simulator.DevicePath().c_str(),
                options.baud ? ("paced at " + std::to_string(options.baud) + " baud").c_str()
                             : "not paced");
    for (const sim::ControllerSpec& spec : controllers) {
        // Address 3, model GM7, code 1 and bits 0x0B print as "address 03: GM7   type/code 1,
        // option bits 0x000B".
        std::printf("  address %02d: %-5s type/code %d, option bits 0x%04X\n", spec.address,
                    spec.model.c_str(), spec.typeCode, spec.optionBits);
    }
    if (controllers.empty())
        std::printf("  no controllers: every request goes unanswered\n");
    // stdout may be a pipe and fully buffered; flush so these lines appear before the main thread
    // blocks in sigwait.
    std::fflush(stdout);

    int received = 0;
    // The only place that takes SIGINT or SIGTERM; the main thread sleeps here while the answering
    // thread serves the line.
    sigwait(&stopSignals, &received);
    // Stop the bridge first, while the line it reads is still open; Simulator::Stop then removes
    // the link only if it still points at this pseudo-terminal.
    bridge.Stop();
    simulator.Stop();
    std::printf("controller-sim: stopped (%s), link removed\n", strsignal(received));
    return 0;
}
