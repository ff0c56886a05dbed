#pragma once
// Starts a program as a child process with its stdout on a pipe, for tests that run the real
// servers. Lines are read without blocking. The child leads a process group of its own, and
// signals go to the whole group: what a shell or wrapper started (a virtual display under
// xvfb-run) goes with it. The group is killed when the object goes. The child's temporary folder
// (TMPDIR) is the test program's own scratch folder, so what a killed wrapper leaves there is
// removed with it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/common/ScratchDir.h"

namespace golf::test {

class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv) {
        int fds[2];
        if (pipe(fds) != 0) return;
        // Everything the child needs is made before the fork: it only rearranges and execs.
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "TMPDIR=", 7) != 0) env.emplace_back(*e);
        const std::string tmp = ProcessScratchDir("golf-test").string();
        if (!tmp.empty()) env.push_back("TMPDIR=" + tmp);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            execve(args[0], args.data(), envp.data());
            _exit(127);
        }
        if (pid_ > 0) setpgid(pid_, pid_);  // as the child does, whichever runs first
        close(fds[1]);
        fd_ = fds[0];
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }
    ~ChildProcess() {
        Kill(SIGKILL);
        if (fd_ >= 0) close(fd_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    // Reads whatever the child has printed; returns complete lines gathered so far.
    const std::vector<std::string>& Poll() {
        char buf[4096];
        for (;;) {
            ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) break;
            partial_.append(buf, static_cast<size_t>(n));
        }
        size_t pos;
        while ((pos = partial_.find('\n')) != std::string::npos) {
            lines_.push_back(partial_.substr(0, pos));
            partial_.erase(0, pos + 1);
        }
        return lines_;
    }
    bool HasLine(const std::string& fragment) {
        for (auto& l : Poll())
            if (l.find(fragment) != std::string::npos) return true;
        return false;
    }
    int CountLines(const std::string& fragment) {
        int c = 0;
        for (auto& l : Poll()) c += l.find(fragment) != std::string::npos ? 1 : 0;
        return c;
    }
    // Waits for a line holding `fragment`, up to `seconds`; returns the line or "".
    std::string WaitLine(const std::string& fragment, double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            for (auto& l : Poll())
                if (l.find(fragment) != std::string::npos) return l;
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, 20);
        }
        return "";
    }
    void Kill(int sig) {
        if (pid_ <= 0) return;
        if (kill(-pid_, sig) != 0) kill(pid_, sig);
        if (sig == SIGKILL || sig == SIGTERM) {
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string partial_;
    std::vector<std::string> lines_;
};

// The port in a "... listening on ADDRESS:PORT" line, or 0.
inline int PortOfListeningLine(const std::string& line) {
    auto colon = line.rfind(':');
    if (line.find("listening on") == std::string::npos || colon == std::string::npos) return 0;
    try {
        return std::stoi(line.substr(colon + 1));
    } catch (const std::exception&) {
        return 0;
    }
}

// How long a server is given to start (a loaded machine may take a while); it bounds a hang.
constexpr double kStartSeconds = 30;

// Waits for the child's "... listening on ADDRESS:PORT" line: its port, or 0 when none came.
inline int WaitListeningPort(ChildProcess& p, double seconds = kStartSeconds) {
    return PortOfListeningLine(p.WaitLine("listening on", seconds));
}

// What a command run to its end printed and how it ended.
struct CommandRun {
    int code = -1;  // the exit code; -1 when it did not exit normally or could not start
    std::string out, err;
};

// Runs a shell command line to its end, with its stdout and stderr gathered apart.
inline CommandRun RunCommand(const std::string& commandLine) {
    char errPath[] = "/tmp/golf_run_errXXXXXX";
    int fd = mkstemp(errPath);
    if (fd >= 0) close(fd);
    const std::string cmd = commandLine + " 2>" + errPath;
    CommandRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        std::remove(errPath);
        return r;
    }
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (FILE* e = std::fopen(errPath, "r")) {
        while ((n = fread(buf.data(), 1, buf.size(), e)) > 0) r.err.append(buf.data(), n);
        std::fclose(e);
    }
    std::remove(errPath);
    return r;
}

}  // namespace golf::test
