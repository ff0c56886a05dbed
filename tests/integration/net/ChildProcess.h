#pragma once
// Starts a program as a child process with its stdout on a pipe, for tests that run the real
// servers. Lines are read without blocking; the child is killed when the object goes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace nettest {

class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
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
        kill(pid_, sig);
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

// Starts golf-relay on a free port and returns the port it printed (0 on failure).
inline uint16_t StartRelay(std::unique_ptr<ChildProcess>& relay, const std::string& timeoutMs = "2500") {
    relay = std::make_unique<ChildProcess>(
        std::vector<std::string>{GOLF_RELAY_BIN, "--port", "0", "--timeout-ms", timeoutMs});
    std::string line = relay->WaitLine("listening on", 10);
    auto colon = line.rfind(':');
    if (colon == std::string::npos) return 0;
    return static_cast<uint16_t>(std::stoi(line.substr(colon + 1)));
}

}  // namespace nettest
