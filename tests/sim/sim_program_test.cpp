// The controller-sim program: its command-line forms and a run from start to SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "controller_sim.h"
#include "sim/line.h"

// Passed to posix_spawn so the child gets this process's environment.
extern char** environ;

namespace {

using sim::ControllerSpec;
using sim::Fault;
using sim::FaultRule;

TEST(SimArgs, ControllerForms) {
    struct Case {
        const char* text;
        bool ok;
        ControllerSpec want;
    };
    // The form is address:model[:type[:option bits]]. The type is decimal or one hex digit, and
    // the option bits are decimal or 0x-hex up to 0xFFFF. The model is upper-cased. Omitted fields
    // take a model-dependent default, such as 0x31 for RE9, 0x10 for RO7 type 1, and 0 for DR4 and
    // RI9.
    const Case cases[] = {
        {"1:RE9:0:0x33", true, {1, "RE9", 0, 0x33}},
        {"2:RO7:1:0x53", true, {2, "RO7", 1, 0x53}},
        {"3:GM7:1:0x0B", true, {3, "GM7", 1, 0x0B}},
        {"4:RI9:6:0x7F", true, {4, "RI9", 6, 0x7F}},
        {"4:RI9:12:127", true, {4, "RI9", 12, 127}},
        {"4:RI9:C", true, {4, "RI9", 12, 0}},  // one hex digit, as the controller shows it
        {"5:DR4", true, {5, "DR4", 0, 0}},
        {"6:re9", true, {6, "RE9", 0, 0x31}},  // missing bits: the first option fit
        {"7:RO7:1", true, {7, "RO7", 1, 0x10}},
        {"99:ZI100:1:0x0B", true, {99, "ZI100", 1, 0x0B}},
        {"0:RE9", false, {}},
        {"100:RE9", false, {}},
        {"1:VA101", false, {}},  // the indicator's selection name, not its model
        {"1:RE9:2", false, {}},  // DR types are 0 and 1
        {"1:GM7:16", false, {}},
        {"1:RI9:13", false, {}},  // GM control codes end at 12
        {"1:GM4:D", false, {}},
        {"1:GM4:F", false, {}},
        {"1:RE9:0:0x10000", false, {}},
        {"1:RE9:0:33h", false, {}},
        {"1:RE9:0:0x33:9", false, {}},
        {"RE9", false, {}},
        {"x:RE9", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ControllerSpec spec;
        std::string error;
        EXPECT_EQ(sim::ParseControllerArg(c.text, &spec, &error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(spec.address, c.want.address);
            EXPECT_EQ(spec.model, c.want.model);
            EXPECT_EQ(spec.typeCode, c.want.typeCode);
            EXPECT_EQ(spec.optionBits, c.want.optionBits);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
    ControllerSpec spec;
    std::string error;
    // The exact wording is checked, quoting the offending text.
    EXPECT_FALSE(sim::ParseControllerArg("1:RI9:13", &spec, &error));
    EXPECT_EQ(error, "control code must be 0..12, got \"13\"");
}

TEST(SimArgs, FaultForms) {
    struct Case {
        const char* text;
        bool ok;
        FaultRule want;
    };
    // The form is address:kind[:command[:register]]. The command is upper-cased and must be three
    // letters. The register is decimal, so "0610" gives 610. An empty command is allowed, as in
    // flood::17.
    const Case cases[] = {
        {"1:silent", true, {1, Fault::Silent, "", 0, -1}},
        {"2:refuse:DRR", true, {2, Fault::Refuse, "DRR", 0, -1}},
        {"3:cut:drr:0610", true, {3, Fault::CutReply, "DRR", 610, -1}},
        {"4:highbit", true, {4, Fault::HighBitBytes, "", 0, -1}},
        {"5:slow:WHO", true, {5, Fault::SlowReply, "WHO", 0, -1}},
        {"6:flood::17", true, {6, Fault::Flood, "", 17, -1}},
        {"1:loud", false, {}},
        {"1:silent:DR", false, {}},
        {"1:silent:DRR:0", false, {}},
        {"0:silent", false, {}},
        {"1", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FaultRule rule;
        std::string error;
        EXPECT_EQ(sim::ParseFaultArg(c.text, &rule, &error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(rule.address, c.want.address);
            EXPECT_EQ(rule.fault, c.want.fault);
            EXPECT_EQ(rule.command, c.want.command);
            EXPECT_EQ(rule.reg, c.want.reg);
            // The parser always yields -1 remaining, whatever the text.
            EXPECT_EQ(rule.remaining, -1);
        }
    }
}

// Runs the program with the arguments; returns its pid (or -1).
pid_t Spawn(std::vector<std::string> args) {
    // argv[0] is the program path, as a shell would pass it.
    args.insert(args.begin(), CONTROLLER_SIM_PATH);
    std::vector<char*> argv;
    // The pointers refer into args, which lives until the function returns, after posix_spawn has
    // copied them.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout and stderr go to /dev/null so its messages stay out of the test log.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn reports failure by its return value, and pid is then not usable, so it is reset
    // to -1.
    if (posix_spawn(&pid, CONTROLLER_SIM_PATH, &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits up to `seconds` for the program to end; its exit code, or -1 when it did not end.
int WaitExit(pid_t pid, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        // WNOHANG polls without blocking. A death by signal maps to 128 plus the signal number, as
        // shells report it.
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

TEST(SimProgram, HelpAndBadArgumentsEndAtOnce) {
    // --help exits 0, and each usage error exits 2 without waiting: --link missing its value, a
    // controller without --link, baud 300, or an unknown fault kind.
    EXPECT_EQ(WaitExit(Spawn({"--help"}), 10), 0);
    EXPECT_EQ(WaitExit(Spawn({"--link"}), 10), 2);
    EXPECT_EQ(WaitExit(Spawn({"--controller", "1:RE9"}), 10), 2);  // no link
    EXPECT_EQ(WaitExit(Spawn({"--link", "x", "--baud", "300"}), 10), 2);
    EXPECT_EQ(WaitExit(Spawn({"--link", "x", "--fault", "1:loud"}), 10), 2);
}

TEST(SimProgram, AnswersOnItsLinkUntilTerminatedThenRemovesTheLink) {
    const std::filesystem::path folder = simtest::TempFolder();
    const std::string link = (folder / "COM1").string();
    // --baud=0 is the joined form; the next test uses the separate "--baud", "0".
    const pid_t pid = Spawn({"--link", link, "--controller", "1:RE9:0:0x33", "--controller",
                             "4:RI9:6:0x7F", "--baud=0", "--fault", "4:refuse:DRR"});
    ASSERT_GT(pid, 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The link appears only once the program has started its line, so the test polls for it.
    while (!std::filesystem::is_symlink(link) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(std::filesystem::is_symlink(link));
    {
        simtest::Line line(link);
        ASSERT_TRUE(line.ok());
        // The reply shows the type code and the option bits as four hex digits: 0x33 as 0033, 0x7F
        // as 007F.
        EXPECT_EQ(line.Exchange("01WHO").bytes, "01WHO,OK,DR9 0 0033 RE9    \r\n");
        EXPECT_EQ(line.Exchange("04WHO").bytes, "04WHO,OK,GM9 6 007F RI9    \r\n");
        // The refuse fault makes controller 4 answer DRR with ER, while WHO on 4 still succeeds.
        EXPECT_EQ(line.Exchange("04DRR,01,0610").bytes, "04DRR,ER\r\n");
        // Factory registers: input type 1, SV number 1.
        EXPECT_EQ(line.Exchange("01DRR,02,0610,0300").bytes, "01DRR,OK,0001,0001\r\n");
    }
    ::kill(pid, SIGTERM);
    // Exit code 0 shows SIGTERM led to an orderly exit, which also removes the link.
    EXPECT_EQ(WaitExit(pid, 10), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    std::filesystem::remove_all(folder);
}

TEST(SimProgram, InterruptStopsItEvenWhenStartedInTheBackground) {
    // A shell starts background jobs with SIGINT ignored, and the ignore is inherited.
    const std::filesystem::path folder = simtest::TempFolder();
    const std::string link = (folder / "COM1").string();
    // SIGINT is ignored only around the spawn, so the child inherits the ignore, and the test's
    // own handling is restored at once.
    const auto previous = ::signal(SIGINT, SIG_IGN);
    const pid_t pid = Spawn({"--link", link, "--controller", "1:DR4", "--baud", "0"});
    ::signal(SIGINT, previous);
    ASSERT_GT(pid, 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::is_symlink(link) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(std::filesystem::is_symlink(link));
    ::kill(pid, SIGINT);
    // Exit 0 after SIGINT shows the program handles SIGINT even though it inherited the ignore.
    EXPECT_EQ(WaitExit(pid, 10), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    std::filesystem::remove_all(folder);
}

}  // namespace
