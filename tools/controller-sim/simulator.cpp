// The simulator's line side: a pseudo-terminal whose slave is linked where the PC side
// looks for its port, a thread that collects request frames, answers them as the addressed
// controller would (with any injected fault) and steps the simulated processes.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "controller.h"
#include "controller_sim.h"

namespace sim {

using Clock = std::chrono::steady_clock;
using detail::Controller;
using detail::Request;

namespace {

// A frame that grows past this without its LF is line noise: drop it and wait for STX.
constexpr size_t kMaxRequestLength = 1024;
// A reply byte that cannot be written for this long (nobody reads the port) is dropped.
constexpr int kWriteStallMs = 1000;

std::string SystemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

void MakeRaw(termios* tio) {
    tio->c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                           ICRNL | IXON | IXOFF);
    tio->c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio->c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio->c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    tio->c_cflag |= CS8;
    tio->c_cc[VMIN] = 1;
    tio->c_cc[VTIME] = 0;
}

// Cuts a reply before its end; it never sends the LF.
std::string CutInHalf(const std::string& reply) {
    return reply.substr(0, reply.size() / 2);
}

// Mixes bytes 0x80..0xFF into a reply: one before it and one after every third character,
// never after the final LF.
std::string WithHighBitBytes(const std::string& reply) {
    static const unsigned char kNoise[] = {0x80, 0xFF, 0xC5, 0xA0, 0x8D, 0xEA};
    std::string out;
    size_t k = 0;
    out += static_cast<char>(kNoise[k++ % sizeof kNoise]);
    for (size_t i = 0; i < reply.size(); ++i) {
        out += reply[i];
        if (i % 3 == 2 && i + 1 < reply.size())
            out += static_cast<char>(kNoise[k++ % sizeof kNoise]);
    }
    return out;
}

// A reply that never ends: the good reply without its CR LF, then fields until the length
// of a flood is reached, and no LF anywhere.
std::string Flood(const std::string& reply) {
    std::string out = reply.substr(0, reply.find('\r'));
    while (out.size() < static_cast<size_t>(kFloodLength))
        out += ",0000";
    out.resize(kFloodLength);
    return out;
}

}  // namespace

struct Simulator::Impl {
    SimulatorOptions options;

    mutable std::mutex mutex;  // guards everything below up to the line state
    std::map<int, Controller> controllers;
    std::vector<FaultRule> faults;
    std::map<int, std::vector<std::string>> requests;
    std::function<std::vector<std::pair<int, int>>(const ControllerSpec&)> seed;
    int slowReplyMs = 1000;

    // Line state: owned by Start/Stop and the answering thread.
    int master = -1;
    int slaveHold = -1;  // keeps the slave open, so the line stays up between PC sessions
    int wake[2] = {-1, -1};
    std::string devicePath;
    std::string linkPath;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<bool> running{false};

    void Run();
    void HandleFrame(const std::string& frame);
    void StepAll(double seconds);
    // Waits up to `ms`; false when the simulator is stopping.
    bool Pause(int ms);
    void Send(const std::string& bytes);
    bool WriteAll(const char* data, size_t size);
    void CloseLine();
};

bool Simulator::Impl::Pause(int ms) {
    pollfd p{wake[0], POLLIN, 0};
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (!stopping) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0)
            return true;
        ::poll(&p, 1, static_cast<int>(left));
    }
    return false;
}

bool Simulator::Impl::WriteAll(const char* data, size_t size) {
    while (size > 0 && !stopping) {
        const ssize_t n = ::write(master, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd p[2] = {{master, POLLOUT, 0}, {wake[0], POLLIN, 0}};
        if (::poll(p, 2, kWriteStallMs) <= 0)
            return false;  // nobody drains the port
    }
    return !stopping;
}

// Writes a reply; with pacing each byte leaves at its place in a schedule of 10 bits per
// byte at the configured baud rate, as on a real line.
void Simulator::Impl::Send(const std::string& bytes) {
    if (options.baud <= 0) {
        WriteAll(bytes.data(), bytes.size());
        return;
    }
    const auto byteTime = std::chrono::nanoseconds(10'000'000'000LL / options.baud);
    const auto start = Clock::now();
    size_t sent = 0;
    while (sent < bytes.size() && !stopping) {
        // Every byte whose time has come goes out now (at least the next one).
        const auto elapsed = Clock::now() - start;
        size_t due = static_cast<size_t>(elapsed / byteTime) + 1;
        due = std::min(std::max(due, sent + 1), bytes.size());
        if (!WriteAll(bytes.data() + sent, due - sent))
            return;
        sent = due;
        if (sent < bytes.size())
            std::this_thread::sleep_until(start + byteTime * sent);
    }
}

void Simulator::Impl::StepAll(double seconds) {
    std::lock_guard lock(mutex);
    for (auto& [address, controller] : controllers)
        controller.Step(seconds);
}

void Simulator::Impl::HandleFrame(const std::string& frame) {
    // `frame` is everything after STX up to and including LF.
    std::string body = frame.substr(0, frame.size() - 1);
    bool trailerOk = !body.empty() && body.back() == '\r';
    if (trailerOk)
        body.pop_back();

    Request request;
    int address;
    if (!detail::SplitRequest(body, trailerOk, &request, &address))
        return;

    std::string reply;
    Fault fault = Fault::None;
    int slowMs;
    {
        std::lock_guard lock(mutex);
        if (options.requestHistory != 0) {
            std::vector<std::string>& seen = requests[address];
            seen.push_back(body);
            if (options.requestHistory > 0 &&
                seen.size() > static_cast<size_t>(options.requestHistory))
                seen.erase(seen.begin());
        }
        const auto it = controllers.find(address);
        if (it == controllers.end())
            return;  // not for any controller on this line
        for (auto rule = faults.begin(); rule != faults.end(); ++rule) {
            if (rule->address != address || rule->remaining == 0)
                continue;
            if (!rule->command.empty() && rule->command != request.command)
                continue;
            if (rule->reg != 0 && std::find(request.named.begin(), request.named.end(),
                                            rule->reg) == request.named.end())
                continue;
            fault = rule->fault;
            if (rule->remaining > 0 && --rule->remaining == 0)
                faults.erase(rule);
            break;
        }
        // A silent or refusing controller does not act on the request.
        if (fault == Fault::Refuse)
            reply = it->second.Refusal(request);
        else if (fault != Fault::Silent)
            reply = it->second.Answer(request);
        slowMs = slowReplyMs;
    }

    switch (fault) {
        case Fault::Silent:
            return;
        case Fault::CutReply:
            reply = CutInHalf(reply);
            break;
        case Fault::HighBitBytes:
            reply = WithHighBitBytes(reply);
            break;
        case Fault::SlowReply:
            if (!Pause(slowMs))
                return;
            break;
        case Fault::Flood:
            reply = Flood(reply);
            break;
        default:
            break;
    }
    Send(reply);
}

void Simulator::Impl::Run() {
    std::string frame;
    bool inFrame = false;
    auto lastStep = Clock::now();
    const auto tick = std::chrono::milliseconds(options.tickMs);
    char buf[512];
    while (!stopping) {
        int timeout = -1;
        if (options.tickMs > 0) {
            const auto next = lastStep + tick;
            timeout = static_cast<int>(std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now())
                       .count()));
        }
        pollfd p[2] = {{master, POLLIN, 0}, {wake[0], POLLIN, 0}};
        const int ready = ::poll(p, 2, timeout);
        if (stopping)
            break;

        if (options.tickMs > 0 && Clock::now() - lastStep >= tick) {
            const auto now = Clock::now();
            // After a long pause (a slow reply, a suspended process) catch up at most 5 s.
            const double seconds =
                std::min(5.0, std::chrono::duration<double>(now - lastStep).count());
            lastStep = now;
            StepAll(seconds);
        }
        if (ready <= 0 || !(p[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;

        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) {
            // No slave side at the moment (should not happen while we hold it open): do not
            // spin on the error.
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                Pause(20);
            continue;
        }
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buf[i];
            if (c == '\x02') {
                frame.clear();
                inFrame = true;
                continue;
            }
            if (!inFrame)
                continue;
            frame += c;
            if (c == '\n') {
                inFrame = false;
                HandleFrame(frame);
                if (stopping)
                    break;
            } else if (frame.size() > kMaxRequestLength) {
                inFrame = false;
            }
        }
    }
}

void Simulator::Impl::CloseLine() {
    for (int* fd : {&master, &slaveHold, &wake[0], &wake[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

Simulator::Simulator(const SimulatorOptions& options) : impl_(std::make_unique<Impl>()) {
    impl_->options = options;
    impl_->slowReplyMs = options.slowReplyMs;
}

Simulator::~Simulator() {
    Stop();
}

bool Simulator::Start(const std::string& linkPath, std::string* error) {
    Impl& d = *impl_;
    auto fail = [&](const std::string& text) {
        if (error)
            *error = text;
        d.CloseLine();
        return false;
    };
    if (d.running) {
        // Leave the running line alone.
        if (error)
            *error = "the simulator is already running";
        return false;
    }
    if (linkPath.empty())
        return fail("no link path given");

    d.master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (d.master < 0)
        return fail(SystemError("posix_openpt"));
    if (::grantpt(d.master) != 0)
        return fail(SystemError("grantpt"));
    if (::unlockpt(d.master) != 0)
        return fail(SystemError("unlockpt"));
    const char* name = ::ptsname(d.master);
    if (!name)
        return fail(SystemError("ptsname"));
    d.devicePath = name;
    ::fcntl(d.master, F_SETFD, FD_CLOEXEC);
    ::fcntl(d.master, F_SETFL, ::fcntl(d.master, F_GETFL) | O_NONBLOCK);

    d.slaveHold = ::open(d.devicePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (d.slaveHold < 0)
        return fail(SystemError("open " + d.devicePath));
    // Raw bytes both ways: no echo, no CR/LF translation, no flow control.
    termios tio{};
    if (::tcgetattr(d.slaveHold, &tio) == 0) {
        MakeRaw(&tio);
        ::tcsetattr(d.slaveHold, TCSANOW, &tio);
    }
    if (::pipe(d.wake) != 0)
        return fail(SystemError("pipe"));
    for (int fd : d.wake) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }

    // Link the slave where the PC side looks. A symbolic link left there by an earlier run
    // is replaced atomically; anything else at that path is left alone.
    struct stat st {};
    if (::lstat(linkPath.c_str(), &st) == 0 && !S_ISLNK(st.st_mode))
        return fail(linkPath + " exists and is not a symbolic link");
    const std::string temp = linkPath + ".sim" + std::to_string(::getpid());
    ::unlink(temp.c_str());
    if (::symlink(d.devicePath.c_str(), temp.c_str()) != 0)
        return fail(SystemError("symlink " + temp));
    if (::rename(temp.c_str(), linkPath.c_str()) != 0) {
        const std::string text = SystemError("rename " + temp);
        ::unlink(temp.c_str());
        return fail(text);
    }
    d.linkPath = linkPath;
    d.stopping = false;
    d.running = true;
    d.thread = std::thread([&d] { d.Run(); });
    return true;
}

void Simulator::Stop() {
    Impl& d = *impl_;
    if (!d.running)
        return;
    d.stopping = true;
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(d.wake[1], &c, 1);
    if (d.thread.joinable())
        d.thread.join();
    // Remove the link only while it is still ours: another simulator may have taken it.
    char target[4096];
    const ssize_t len = ::readlink(d.linkPath.c_str(), target, sizeof target - 1);
    if (len > 0 && std::string(target, static_cast<size_t>(len)) == d.devicePath)
        ::unlink(d.linkPath.c_str());
    d.CloseLine();
    d.running = false;
}

bool Simulator::Running() const {
    return impl_->running;
}

std::string Simulator::DevicePath() const {
    return impl_->running ? impl_->devicePath : "";
}

bool Simulator::AddController(const ControllerSpec& spec) {
    if (!IsKnownModel(spec.model) || spec.address < 1 || spec.address > 99)
        return false;
    Impl& d = *impl_;
    std::lock_guard lock(d.mutex);
    Controller controller(spec);
    if (d.seed) {
        for (const auto& [reg, value] : d.seed(spec))
            controller.Write(reg, value);
    }
    d.controllers.insert_or_assign(spec.address, std::move(controller));
    return true;
}

void Simulator::AddFault(const FaultRule& rule) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.push_back(rule);
}

void Simulator::ClearFaults() {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.clear();
}

void Simulator::SetSlowReplyDelay(int ms) {
    std::lock_guard lock(impl_->mutex);
    impl_->slowReplyMs = ms;
}

int Simulator::Register(int address, int reg) const {
    std::lock_guard lock(impl_->mutex);
    const auto it = impl_->controllers.find(address);
    return it == impl_->controllers.end() ? 0 : it->second.Register(reg);
}

void Simulator::SetRegister(int address, int reg, int value) {
    std::lock_guard lock(impl_->mutex);
    const auto it = impl_->controllers.find(address);
    if (it != impl_->controllers.end())
        it->second.SetFromTest(reg, value);
}

std::vector<std::string> Simulator::Requests(int address) const {
    std::lock_guard lock(impl_->mutex);
    const auto it = impl_->requests.find(address);
    return it == impl_->requests.end() ? std::vector<std::string>{} : it->second;
}

void Simulator::ClearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->requests.clear();
}

void Simulator::SetInitialRegisters(
    std::function<std::vector<std::pair<int, int>>(const ControllerSpec&)> seed) {
    std::lock_guard lock(impl_->mutex);
    impl_->seed = std::move(seed);
}

void Simulator::Step() {
    impl_->StepAll(1.0);
}

}  // namespace sim
