// SPDX-License-Identifier: MIT
#include "program_paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string powOut = "c1 = (1.5,1,1.2)\n\nc1^2 = (2.25,1,1.44)\n\n";
const std::string sumOut = "(1.5,1,1.2)\n\n";

enum class Input { DevNull, Closed };
enum class Output { Pipe, File, DevFull, Closed };

// How a program is started. The environment is the test's own unless `env`
// is set; `fileLimit` caps the size of any file it writes (RLIMIT_FSIZE), with
// SIGXFSZ ignored so that a write past it fails instead of killing it.
struct Start {
    std::vector<std::string> args;
    Input in = Input::DevNull;
    Output out = Output::Pipe;
    const std::vector<std::string>* env = nullptr;
    rlim_t fileLimit = RLIM_INFINITY;
};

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

std::vector<char*> pointers(const std::vector<std::string>& strings)
{
    std::vector<char*> p;
    std::transform(strings.begin(), strings.end(), std::back_inserter(p),
                   [](const std::string& s) { return const_cast<char*>(s.c_str()); });
    p.push_back(nullptr);
    return p;
}

// Runs `exe` through the launcher as `start` says and collects what it writes,
// from the pipe or the regular file its standard output goes to, and how it
// ends.
Outcome run(const std::string& exe, const Start& start)
{
    Outcome r;
    std::vector<std::string> argStrings = launcher;
    argStrings.push_back(exe);
    argStrings.insert(argStrings.end(), start.args.begin(), start.args.end());
    const std::vector<char*> argv = pointers(argStrings);
    const std::vector<char*> envp = start.env != nullptr ? pointers(*start.env) : std::vector<char*>{};

    std::string file = testing::TempDir() + "program_test_out_XXXXXX";
    int fileFd = -1;
    if (start.out == Output::File && (fileFd = mkstemp(file.data())) < 0) {
        ADD_FAILURE() << "mkstemp: " << std::strerror(errno);
        return r;
    }
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        if (fileFd >= 0)
            close(fileFd);
        return r;
    }

    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        if (start.in == Input::Closed)
            close(0);
        else
            dup2(open("/dev/null", O_RDONLY | O_CLOEXEC), 0);
        if (start.out == Output::Pipe)
            dup2(outPipe[1], 1);
        else if (start.out == Output::File)
            dup2(fileFd, 1);
        else if (start.out == Output::DevFull)
            dup2(open("/dev/full", O_WRONLY | O_CLOEXEC), 1);
        else
            close(1);
        dup2(errPipe[1], 2);
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{start.fileLimit, start.fileLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
        execve(argv[0], argv.data(), start.env != nullptr ? envp.data() : environ);
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    r.out = drain(outPipe[0]);
    r.err = drain(errPipe[0]);
    if (pid < 0)
        ADD_FAILURE() << "fork: " << std::strerror(errno);
    else
        while (waitpid(pid, &r.status, 0) < 0 && errno == EINTR) {
        }
    if (fileFd >= 0) {
        lseek(fileFd, 0, SEEK_SET);
        r.out = drain(fileFd);
        unlink(file.c_str());
    }
    return r;
}

bool exitedWith(const Outcome& r, int code)
{
    return WIFEXITED(r.status) && WEXITSTATUS(r.status) == code;
}

const std::vector<std::string> emptyEnv;
const std::vector<std::string> localeEnv = {"LC_ALL=de_DE.UTF-8", "LANG=de_DE.UTF-8",
                                            "LC_NUMERIC=fr_FR.UTF-8"};

// A way to start a program and, when it must fail, the error it reports
// after its name.
struct Case {
    const char* name;
    Start start;
    const char* error;
};

struct Program {
    const std::string& exe;
    const char* name;
    const std::string& out;
};

const std::vector<Program> programs = {{colorpow, "colorpow", powOut}, {colorsum, "colorsum", sumOut}};

TEST(Programs, PrintExactlyTheirLinesWhateverTheInput)
{
    const std::vector<std::string> args = {"-h", "--version", "x y", ""};
    const std::vector<Case> cases = {
        {"no arguments", {}, nullptr},
        {"with arguments", {args}, nullptr},
        {"with stdin closed", {{}, Input::Closed}, nullptr},
        {"with no environment", {{}, Input::DevNull, Output::Pipe, &emptyEnv}, nullptr},
        {"in a German locale", {{}, Input::DevNull, Output::Pipe, &localeEnv}, nullptr},
        {"to a regular file", {{}, Input::DevNull, Output::File}, nullptr},
        {"to /dev/full", {{}, Input::DevNull, Output::DevFull}, "write error: No space left on device"},
        {"to a closed stdout", {{}, Input::DevNull, Output::Closed}, "write error: Bad file descriptor"},
    };
    for (const Program& p : programs) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(p.name) + " " + c.name);
            const Outcome r = run(p.exe, c.start);
            if (c.error != nullptr) {
                EXPECT_EQ(r.out, "");
                EXPECT_EQ(r.err, std::string(p.name) + ": " + c.error + "\n");
                EXPECT_TRUE(exitedWith(r, 1)) << "status " << r.status;
            } else {
                EXPECT_EQ(r.out, p.out);
                EXPECT_EQ(r.err, "");
                EXPECT_TRUE(exitedWith(r, 0)) << "status " << r.status;
            }
        }
    }
}

// A file that takes only the first `limit` bytes makes the write of byte
// `limit` fail, wherever it falls: within a line, at a line end, or at the
// last flush. Every such failure must be reported, and a file that takes all
// the bytes must get them.
TEST(Programs, ReportAWriteFailureAtEveryByte)
{
    for (const Program& p : programs) {
        for (std::size_t limit = 0; limit <= p.out.size(); ++limit) {
            SCOPED_TRACE(std::string(p.name) + " with a file limit of " + std::to_string(limit) + " bytes");
            Start start;
            start.out = Output::File;
            start.fileLimit = limit;
            const Outcome r = run(p.exe, start);
            if (limit < p.out.size()) {
                EXPECT_EQ(r.out, p.out.substr(0, limit));
                EXPECT_EQ(r.err, std::string(p.name) + ": write error: File too large\n");
                EXPECT_TRUE(exitedWith(r, 1)) << "status " << r.status;
            } else {
                EXPECT_EQ(r.out, p.out);
                EXPECT_EQ(r.err, "");
                EXPECT_TRUE(exitedWith(r, 0)) << "status " << r.status;
            }
        }
    }
}

} // namespace
