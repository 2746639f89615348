#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string colorpow = COLORPOW_PATH;
const std::string colorsum = COLORSUM_PATH;
const std::string powOut = "c1 = (1.5,1,1.2)\n\nc1^2 = (2.25,1,1.44)\n\n";
const std::string sumOut = "(1.5,1,1.2)\n\n";

enum class Input { DevNull, Closed };
enum class Output { Pipe, DevFull, Closed };

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string drain(int fd)
{
    std::string s;
    std::array<char, 4096> buf{};
    ssize_t n = 0;
    while ((n = read(fd, buf.data(), buf.size())) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            s.append(buf.data(), static_cast<std::size_t>(n));
    close(fd);
    return s;
}

// Runs `exe` with `args`, its standard streams set up as asked, and collects
// what it writes and how it ends.
Outcome run(const std::string& exe, const std::vector<std::string>& args, Input in, Output out,
            char** env = environ)
{
    int outPipe[2];
    int errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        ADD_FAILURE() << "pipe: " << std::strerror(errno);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in == Input::Closed)
        posix_spawn_file_actions_addclose(&actions, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (out == Output::Pipe)
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    else if (out == Output::DevFull)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
    else
        posix_spawn_file_actions_addclose(&actions, 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);

    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    std::transform(args.begin(), args.end(), std::back_inserter(argv),
                   [](const std::string& a) { return const_cast<char*>(a.c_str()); });
    argv.push_back(nullptr);

    Outcome r;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), env);
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    r.out = drain(outPipe[0]);
    r.err = drain(errPipe[0]);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << exe << ": " << std::strerror(spawned);
        return r;
    }
    while (waitpid(pid, &r.status, 0) < 0 && errno == EINTR) {
    }
    return r;
}

bool exitedWith(const Outcome& r, int code)
{
    return WIFEXITED(r.status) && WEXITSTATUS(r.status) == code;
}

struct Case {
    const char* name;
    const std::string& exe;
    std::vector<std::string> args;
    Input in;
    const std::string& expected;
};

TEST(Programs, PrintExactlyTheirLinesWhateverTheInput)
{
    const std::vector<Case> cases = {
        {"colorpow", colorpow, {}, Input::DevNull, powOut},
        {"colorpow with arguments", colorpow, {"-h", "--version", "x y", ""}, Input::DevNull, powOut},
        {"colorpow with stdin closed", colorpow, {}, Input::Closed, powOut},
        {"colorsum", colorsum, {}, Input::DevNull, sumOut},
        {"colorsum with arguments", colorsum, {"-h", "--version", "x y", ""}, Input::DevNull, sumOut},
        {"colorsum with stdin closed", colorsum, {}, Input::Closed, sumOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run(c.exe, c.args, c.in, Output::Pipe);
        EXPECT_EQ(r.out, c.expected);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(exitedWith(r, 0)) << "status " << r.status;
    }
}

TEST(Programs, IgnoreTheEnvironment)
{
    std::array<char*, 1> empty{nullptr};
    std::string lcAll = "LC_ALL=de_DE.UTF-8";
    std::string lang = "LANG=de_DE.UTF-8";
    std::string numeric = "LC_NUMERIC=fr_FR.UTF-8";
    std::array<char*, 4> locale{lcAll.data(), lang.data(), numeric.data(), nullptr};
    for (char** env : {empty.data(), locale.data()}) {
        const Outcome pow = run(colorpow, {}, Input::DevNull, Output::Pipe, env);
        EXPECT_EQ(pow.out, powOut);
        EXPECT_TRUE(exitedWith(pow, 0)) << "status " << pow.status;
        const Outcome sum = run(colorsum, {}, Input::DevNull, Output::Pipe, env);
        EXPECT_EQ(sum.out, sumOut);
        EXPECT_TRUE(exitedWith(sum, 0)) << "status " << sum.status;
    }
}

struct Failure {
    const char* name;
    const std::string& exe;
    Output out;
    const char* expectedErr;
};

TEST(Programs, ReportAnOutputThatCannotBeWritten)
{
    const std::vector<Failure> cases = {
        {"colorpow to /dev/full", colorpow, Output::DevFull,
         "colorpow: write error: No space left on device\n"},
        {"colorpow to closed stdout", colorpow, Output::Closed,
         "colorpow: write error: Bad file descriptor\n"},
        {"colorsum to /dev/full", colorsum, Output::DevFull,
         "colorsum: write error: No space left on device\n"},
        {"colorsum to closed stdout", colorsum, Output::Closed,
         "colorsum: write error: Bad file descriptor\n"},
    };
    for (const Failure& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run(c.exe, {}, Input::DevNull, c.out);
        EXPECT_EQ(r.err, c.expectedErr);
        EXPECT_TRUE(exitedWith(r, 1)) << "status " << r.status;
    }
}

} // namespace
