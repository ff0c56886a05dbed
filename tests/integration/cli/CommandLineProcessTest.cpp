// The command lines of golf, golf-backend and golf-relay, run as processes: bad values end with
// exit code 2 and the usage on stderr before anything starts, and the README shows each program's
// generated help as it is.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Starts the real executables as child processes and checks them only by exit code, stdout and
// stderr. RunToEnd forks and execs one command line, gathers both streams until they close and
// returns them with the exit status. Two tests feed it tables of refused and accepted option
// values. The third compares what `--help` prints with the block ReadmeBlock cuts out of the
// README, so a change to an option's help needs the same change there.
struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs a program to its end with stdout and stderr captured apart (no shell in between).
Outcome RunToEnd(const std::vector<std::string>& argv) {
    Outcome r;
    int out[2], err[2];
    // Without pipes nothing is run, and the code stays -1, which matches neither the 0 nor the 2
    // the tests expect.
    if (pipe(out) != 0 || pipe(err) != 0) return r;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[0]), close(out[1]), close(err[0]), close(err[1]);
        std::vector<char*> args;
        // execv wants non-const pointers but does not write through them; the strings stay owned
        // by `argv`.
        for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process, and 127 cannot be mistaken for an expected 0 or 2.
        _exit(127);
    }
    // The parent must drop its copies of the write ends, or the reads below would never see end of
    // file.
    close(out[1]);
    close(err[1]);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    int open = 2;
    // Both pipes are watched together, so a child that fills one while the other is silent does
    // not block. The 30 seconds bound each wait for output, not the whole run.
    while (open > 0 && ::poll(fds, 2, 30000) > 0) {
        for (int i = 0; i < 2; ++i) {
            // A closed pipe can report POLLHUP without POLLIN, so both lead to a read, whose 0
            // then marks the end.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                // poll skips negative descriptors, so the other pipe can go on alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and gives -1.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

struct BadLine {
    std::string program;
    std::vector<std::string> args;
    std::string named;  // what the message must name
};

// A path without a slash comes back whole: rfind gives npos, and npos + 1 wraps to 0.
std::string Name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

TEST(CommandLineProcessTest, BadValuesEndWithCode2AndTheUsageOnStderr) {
    const std::string golf = GOLF_BIN, backend = GOLF_BACKEND_BIN, relay = GOLF_RELAY_BIN;
    // Several values sit just past a limit: 65536 is one above the highest port, 4294967296 one
    // above the largest 32-bit unsigned number.
    const std::vector<BadLine> cases = {
        {backend, {"--port", "0junk"}, "--port"},
        {backend, {"--port", "-5"}, "--port"},
        {backend, {"--port", "65536"}, "--port"},
        {backend, {"--seed", "-1"}, "--seed"},
        {backend, {"--seed", "12x"}, "--seed"},
        {backend, {"--port"}, "--port"},
        {backend, {"--no-such-option"}, "--no-such-option"},
        {relay, {"--port", "-5"}, "--port"},
        {relay, {"--port", "0x10"}, "--port"},
        {relay, {"--timeout-ms", "99"}, "--timeout-ms"},
        {relay, {"--max-peers", "0"}, "--max-peers"},
        {relay, {"--max-peers", " 5"}, "--max-peers"},
        {golf, {"--seed", "x"}, "--seed"},
        {golf, {"--headless", "--seed", "-5"}, "--seed"},
        {golf, {"--headless", "--seed", "4294967296"}, "--seed"},
        {golf, {"--headless", "--seconds", "1s"}, "--seconds"},
        {golf, {"--headless", "--seconds", "-1"}, "--seconds"},
        {golf, {"--headless", "--seconds", "nan"}, "--seconds"},
        {golf, {"--size", "10x"}, "--size"},
        {golf, {"--version-code", "+3"}, "--version-code"},
        {golf, {"--headless", "stray"}, "stray"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {c.program};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string line;
        for (auto& a : argv) line += a + " ";
        const Outcome r = RunToEnd(argv);
        EXPECT_EQ(r.code, 2) << line << "\n" << r.err;
        EXPECT_EQ(r.out, "") << line;  // nothing started
        // rfind from position 0 can match only at the start, so stderr must open with the
        // program's name.
        EXPECT_EQ(r.err.rfind(Name(c.program) + ": ", 0), 0u) << line << "\n" << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << line << "\n" << r.err;
        EXPECT_NE(r.err.find("usage: " + Name(c.program) + " [OPTIONS]"), std::string::npos) << line << "\n" << r.err;
    }
}

TEST(CommandLineProcessTest, ValuesAtTheEndsOfTheirRangesAreTaken) {
    // A headless run of no time at all starts and ends at once, so each line is taken, not refused.
    const std::vector<std::vector<std::string>> lines = {
        {"--seed", "4294967295"},
        {"--seed", "0", "--version-code", "0"},
        {"--seconds", "0.0", "--size", "1x1", "--at", "0"},
        {"--seconds=0", "--seed=7", "--seed", "8"},  // a repeated option keeps its last value
    };
    for (const auto& extra : lines) {
        std::vector<std::string> argv = {GOLF_BIN, "--headless", "--seconds", "0"};
        // The extra options follow `--seconds 0`, so a line that gives its own seconds overrides
        // it.
        argv.insert(argv.end(), extra.begin(), extra.end());
        const Outcome r = RunToEnd(argv);
        EXPECT_EQ(r.code, 0) << extra.front() << " " << extra.back() << "\n" << r.err;
        EXPECT_NE(r.out.find("0 frames"), std::string::npos) << r.out;
    }
}

// The fenced block of the README that starts with the line `first`, up to its closing fence.
std::string ReadmeBlock(const std::string& first) {
    std::ifstream in(GOLF_README);
    std::string line, block;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!inside && line == first) inside = true;
        // The opening fence comes before `first` and is passed over; only a fence met inside ends
        // the block. When `first` is not found the result is empty.
        if (inside && line.rfind("```", 0) == 0) break;
        if (inside) block += line + "\n";
    }
    return block;
}

TEST(CommandLineProcessTest, TheReadmeShowsEachProgramsGeneratedHelp) {
    for (const std::string program : {GOLF_BIN, GOLF_BACKEND_BIN, GOLF_RELAY_BIN}) {
        const Outcome r = RunToEnd({program, "--help"});
        ASSERT_EQ(r.code, 0) << program << "\n" << r.err;
        const auto usage = r.out.find("usage: ");
        ASSERT_NE(usage, std::string::npos) << r.out;
        // Anything printed before the usage line is dropped, and trailing newlines are cut to one,
        // as ReadmeBlock ends its last line with exactly one.
        std::string help = r.out.substr(usage);
        while (help.size() > 1 && help[help.size() - 1] == '\n' && help[help.size() - 2] == '\n') help.pop_back();
        const std::string firstLine = help.substr(0, help.find('\n'));
        EXPECT_EQ(ReadmeBlock(firstLine), help)
            << "README.md should show `" << Name(program) << " --help` from its usage line on, in a fenced block";
    }
}

}  // namespace
