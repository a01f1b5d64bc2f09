// Runs one of the project's programs as a user's shell would, for tests of what it writes:
// arguments as given (no shell quoting), standard output and error captured through pipes, and
// optionally standard input from a file, standard output into a file (/dev/full, or appended to
// a file), and a limit on the size of files the program writes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace testrun {

struct TRunOptions {
    std::string stdinFile;      // empty: /dev/null
    std::string stdoutFile;     // empty: captured
    bool appendStdout = false;  // stdoutFile opened as `>>` opens it
    // RLIMIT_FSIZE for the program, with SIGXFSZ ignored: a write past it fails with EFBIG, a real
    // failure of write(2) in the middle of a file, as a full disk gives one. Negative: no limit.
    long long fileSizeLimit = -1;
};

struct TRun {
    int exitCode = -1;  // 128 + signal for a program that was killed
    std::string out;
    std::string err;
};

// Tests that write to /dev/full run as root in CI, where a writer that renamed a new file over
// its target would replace the device for everyone on the machine. They check it after each
// run, so that such a fault is named at once.
inline bool FullDeviceIntact() {
    struct stat st {};
    return ::stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode);
}
inline constexpr const char* FullDeviceReplaced =
    "/dev/full is no longer the device (a file was renamed over it); restore it as root with "
    "rm /dev/full && mknod -m 666 /dev/full c 1 7";

inline TRun RunProgram(const std::string& program, const std::vector<std::string>& args, const TRunOptions& opt = {}) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2], err[2];
    if (::pipe(out) != 0) return {};
    if (::pipe(err) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        const int in = ::open(opt.stdinFile.empty() ? "/dev/null" : opt.stdinFile.c_str(), O_RDONLY);
        if (in < 0 || ::dup2(in, STDIN_FILENO) < 0) ::_exit(126);
        if (opt.stdoutFile.empty()) {
            ::dup2(out[1], STDOUT_FILENO);
        } else {
            const int flags = O_WRONLY | O_CREAT | (opt.appendStdout ? O_APPEND : O_TRUNC);
            const int fd = ::open(opt.stdoutFile.c_str(), flags, 0644);
            if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) ::_exit(126);
        }
        ::dup2(err[1], STDERR_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::close(err[0]);
        ::close(err[1]);
        if (opt.fileSizeLimit >= 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(opt.fileSizeLimit), static_cast<rlim_t>(opt.fileSizeLimit)};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    TRun r;
    if (pid < 0) {
        ::close(out[0]);
        ::close(err[0]);
        return r;
    }
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    for (int open = 2; open > 0;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& p : fds)
        if (p.fd >= 0) ::close(p.fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

}  // namespace testrun
